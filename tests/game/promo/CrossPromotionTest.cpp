// The promoted-games fetcher and its icon slots against a local web server.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/GameTestSupport.h"
#include "game/ads/CrossPromotion.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

namespace game {
namespace {

/// A small PNG of one colour, as the server sends it.
std::string PngBytes() {
  engine::Texture t(4, 4, glm::vec4(0.8f, 0.1f, 0.1f, 1.0f));
  // The process id keeps test processes that run at the same time from sharing one file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("greasepaint_icon_" + std::to_string(::getpid()) + ".png");
  std::string error;
  EXPECT_TRUE(t.SavePng(path.string(), &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  return bytes;
}

// A test first gives the server its list, then calls Load, which writes the server's address into
// the scene, and then Run, which lets requests finish while game time passes. The icon is served
// to every test from SetUp on.
class Promotion : public ::testing::Test {
 protected:
  void SetUp() override {
    e = gametest::MakeGameEngine();
    server.Set("/icon.png", {200, PngBytes()});
  }

  /// A scene with the fetcher at `list` and slots for entries 1, 2 and 7.
  void Load(const std::string& list) {
    // Frame starts inactive, so finding it active later shows that the slot switched it on.
    const std::string slot = R"({"name": "SlotN", "components": [{"type": "RectTransform"},
        {"type": "Image"}, {"type": "Button"}, {"type": "TSIconAds", "indexOfAd": N}],
        "children": [{"name": "Frame", "active": false, "components": [{"type": "RectTransform"}]}]})";
    std::string slots;
    for (const char* n : {"1", "2", "7"}) {
      std::string s = slot;
      // Puts the number in place of each N, in the slot's name and in its index alike. The
      // template must hold no other capital N, and the inserted text none at all, or the loop
      // would not end.
      for (size_t at; (at = s.find('N')) != std::string::npos;) s.replace(at, 1, n);
      slots += (slots.empty() ? "" : ", ") + s;
    }
    e->scenes().LoadFromText("Promo", R"({"objects": [
        {"name": "Fetcher", "components": [{"type": "ServerIconAD", "fetchURL": ")" +
                                           server.Url(list) + R"(",
          "storePageUrl": "https://store.example/details?id="}]},
        {"name": "Icons", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
         "children": [)" + slots + "]}]}");
  }
  /// Steps frames (sleeping a little so the server can answer) for `seconds` of game time.
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      test::StepFrames(*e, 1);
      // Requests take real time while frames advance game time: Run(3.0) is 180 frames and leaves
      // the server at least 54 ms.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // Dereferences the static instance, so a scene with the fetcher must have been loaded before.
  ServerIconAD& fetcher() { return *ServerIconAD::serverAdInstance; }
  TSIconAds& slot(const char* name) {
    return *test::FindPath(*e, std::string("Icons/") + name)->GetComponent<TSIconAds>();
  }
  std::string Entry(int id, const char* bundle, bool active) {
    // The bundle name is part of the hit link, so the server's hit counts tell the entries apart.
    return R"({"id": )" + std::to_string(id) + R"(, "bundle_id": ")" + bundle +
           R"(", "image_url": "unused", "active": )" + (active ? "true" : "false") +
           R"(, "image_link": ")" + server.Url("/icon.png") + R"(", "hit_link": ")" +
           server.Url(std::string("/hit/") + bundle) + R"("})";
  }

  // Declared before the engine and therefore destroyed after it, so the server outlives any
  // request the engine still has open.
  test::LocalHttpServer server;
  std::unique_ptr<engine::Engine> e;
};

TEST_F(Promotion, ActiveEntriesWithReadyIconsShowInTheirSlotsAndAClickOpensTheStore) {
  server.Set("/list.json", {200, "[" + Entry(1, "com.maker.circus", true) + ",\n " +
                                     Entry(2, "com.maker.hidden", false) + "]"});
  Load("/list.json");
  Run(3.0);
  ASSERT_TRUE(fetcher().adsFetched);
  ASSERT_EQ(fetcher().fetchedAds.size(), 2u);
  EXPECT_EQ(fetcher().fetchedAds[0]->bundle_id, "com.maker.circus");
  EXPECT_EQ(fetcher().fetchedAds[1]->id, 2);
  // The inactive entry has its icon as well, so it is the active flag, not a missing picture, that
  // keeps Slot2 empty.
  EXPECT_TRUE(fetcher().fetchedAds[1]->ready);

  EXPECT_TRUE(slot("Slot1").showingAd);
  EXPECT_TRUE(test::FindPath(*e, "Icons/Slot1/Frame")->activeSelf());
  EXPECT_FALSE(slot("Slot2").showingAd) << "an inactive entry never shows";
  EXPECT_FALSE(slot("Slot7").showingAd) << "no entry 7";
  EXPECT_FALSE(test::FindPath(*e, "Icons/Slot7")->GetComponent<engine::Image>()->enabled());

  test::FindPath(*e, "Icons/Slot1")->GetComponent<engine::Button>()->onClick.Invoke();
  Run(0.5);
  const auto opened = e->trace().CapturedEvents("open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], "https://store.example/details?id=com.maker.circus");
  EXPECT_EQ(server.Hits("/hit/com.maker.circus"), 1);
  EXPECT_EQ(server.Hits("/list.json"), 1) << "the list is fetched once per run";
}

TEST_F(Promotion, AListThatIsNotAnArrayOfObjectsShowsNothingAndIsNotFetchedAgain) {
  // The entry itself is valid and active; just the array around it is missing, and that alone must
  // make the answer count as no list.
  server.Set("/one.json", {200, Entry(1, "com.maker.circus", true)});
  Load("/one.json");
  Run(4.0);
  EXPECT_FALSE(fetcher().adsFetched);
  EXPECT_TRUE(fetcher().fetchedAds.empty());
  EXPECT_FALSE(slot("Slot1").showingAd);
  EXPECT_EQ(server.Hits("/one.json"), 1);
  EXPECT_EQ(server.Hits("/icon.png"), 0);
}

TEST_F(Promotion, OfflineItWaitsLongerEachTimeAndAFailedAnswerIsTriedAgainAfterAWait) {
  // The answer is in place from the start, so zero hits later mean that no request was made while
  // offline.
  server.Set("/list.json", {503, "busy"});
  e->services().reachability = engine::NetworkReachability::NotReachable;
  Load("/list.json");
  Run(19.5);  // waits of 1 + 2 + 3 + 4 + 5 s, then the sixth has begun
  EXPECT_EQ(server.Hits("/list.json"), 0);
  e->services().reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  Run(1.8);  // the sixth wait ends at 21 s: the request goes out
  EXPECT_EQ(server.Hits("/list.json"), 1);
  Run(3.0);
  EXPECT_EQ(server.Hits("/list.json"), 1) << "a failed answer is not asked again at once";
  // The first request left at 21 s. The check before this was at 24.3 s and the next is at 29.3 s,
  // so the second request must come between 3.3 and 8.3 s after the first.
  Run(5.0);
  EXPECT_EQ(server.Hits("/list.json"), 2);
}

TEST_F(Promotion, AStoreNameFromTheListCannotChangeWhereTheLinkLeads) {
  IconAd ad;
  ad.bundle_id = "x&id=evil/../../path?y";
  ad.hit_link = server.Url("/hit");
  ad.CallIcon(*e, "https://store.example/details?id=");
  const auto opened = e->trace().CapturedEvents("open_url");
  ASSERT_EQ(opened.size(), 1u);
  // The characters &, =, / and ? become %26, %3D, %2F and %3F, while dots stay. The whole name
  // thus remains the value of id; unescaped, it would end at the & and add a second id.
  EXPECT_EQ(opened[0]["url"], "https://store.example/details?id=x%26id%3Devil%2F..%2F..%2Fpath%3Fy");
}

}  // namespace
}  // namespace game
