/*
 * Checks that registering a component type twice leaves its name intact for components made before
 * the second call.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "support/TestSupport.h"

namespace {

class RegistryProbeWithALongTypeName final : public engine::Behaviour {};

TEST(ComponentRegistry, RegisteringATypeAgainKeepsTheNameThatLiveComponentsHold) {
  auto& registry = engine::ComponentRegistry::Global();
  const char* kName = "RegistryProbeWithALongTypeName";
  registry.Register<RegistryProbeWithALongTypeName>(kName);
  auto e = test::MakeEngine();
  e->scenes().LoadFromText(
      "Probe",
      std::string(R"({"objects": [{"name": "P", "components": [{"type": ")") + kName + R"("}]}]})");
  const auto* probe = engine::GameObject::Find("P")->GetComponent<RegistryProbeWithALongTypeName>();
  ASSERT_NE(probe, nullptr);

  // The probe already exists here, so the name it reports must stay readable and unchanged. Lookup
  // by name and by type must both still lead to the same registration afterwards.
  registry.Register<RegistryProbeWithALongTypeName>(kName);
  EXPECT_STREQ(probe->typeName(), kName);
  ASSERT_NE(registry.Find(kName), nullptr);
  EXPECT_EQ(registry.Find(kName)->type, typeid(RegistryProbeWithALongTypeName));
  EXPECT_STREQ(engine::ComponentTypeName(typeid(RegistryProbeWithALongTypeName)), kName);
}

}  // namespace
