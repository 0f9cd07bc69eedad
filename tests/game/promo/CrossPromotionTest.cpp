// The promoted-games fetcher and its icon slots against a local web server.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/GameTestSupport.h"
#include "game/ads/CrossPromotion.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "support/TraceEvents.h"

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

class Promotion : public ::testing::Test {
 protected:
  void SetUp() override {
    e = gametest::MakeGameEngine();
    server.Set("/icon.png", {200, PngBytes()});
  }

  /// A scene with the fetcher at `list` and slots for entries 1, 2 and 7.
  /// `captionShown`: the slots' captions start active, as a scene may have them.
  void Load(const std::string& list, bool captionShown = false) {
    const std::string slot = R"({"name": "SlotN", "components": [{"type": "RectTransform"},
        {"type": "Image"}, {"type": "Button"}, {"type": "TSIconAds", "indexOfAd": N}],
        "children": [{"name": "Frame", "active": )" +
                             std::string(captionShown ? "true" : "false") +
                             R"(, "components": [{"type": "RectTransform"}]}]})";
    std::string slots;
    for (const char* n : {"1", "2", "7"}) {
      std::string s = slot;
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
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  ServerIconAD& fetcher() { return *ServerIconAD::serverAdInstance; }
  TSIconAds& slot(const char* name) {
    return *test::FindPath(*e, std::string("Icons/") + name)->GetComponent<TSIconAds>();
  }
  std::string Entry(int id, const char* bundle, bool active) {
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
  EXPECT_TRUE(fetcher().fetchedAds[1]->ready);

  EXPECT_TRUE(slot("Slot1").showingAd);
  EXPECT_TRUE(test::FindPath(*e, "Icons/Slot1/Frame")->activeSelf());
  EXPECT_FALSE(slot("Slot2").showingAd) << "an inactive entry never shows";
  EXPECT_FALSE(slot("Slot7").showingAd) << "no entry 7";
  EXPECT_FALSE(test::FindPath(*e, "Icons/Slot7")->GetComponent<engine::Image>()->enabled());

  test::FindPath(*e, "Icons/Slot1")->GetComponent<engine::Button>()->onClick.Invoke();
  Run(0.5);
  const auto opened = test::CapturedEvents(e->trace(), "open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], "https://store.example/details?id=com.maker.circus");
  EXPECT_TRUE(server.WaitForHits("/hit/com.maker.circus", 1));
  EXPECT_EQ(server.Hits("/hit/com.maker.circus"), 1);
  EXPECT_EQ(server.Hits("/list.json"), 1) << "the list is fetched once per run";
}

TEST_F(Promotion, ASlotsCaptionIsHiddenUntilItsIconIsThere) {
  // The list comes late: until then every caption is hidden, even one the scene had shown.
  Load("/late.json", true);
  Run(2.0);
  for (const char* name : {"Slot1", "Slot2", "Slot7"}) {
    EXPECT_FALSE(test::FindPath(*e, std::string("Icons/") + name + "/Frame")->activeSelf()) << name;
  }
  server.Set("/late.json", {200, "[" + Entry(1, "com.maker.circus", true) + "]"});
  Run(13.0);
  ASSERT_TRUE(slot("Slot1").showingAd);
  EXPECT_TRUE(test::FindPath(*e, "Icons/Slot1/Frame")->activeSelf());
  EXPECT_FALSE(test::FindPath(*e, "Icons/Slot2/Frame")->activeSelf()) << "no entry 2: no caption";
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
  server.Set("/list.json", {503, "busy"});
  e->services().reachability = engine::NetworkReachability::NotReachable;
  Load("/list.json");
  Run(19.5);  // waits of 1 + 2 + 3 + 4 + 5 s, then the sixth has begun
  EXPECT_EQ(server.Hits("/list.json"), 0);
  e->services().reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  Run(1.8);  // the sixth wait ends at 21 s: the request goes out
  EXPECT_TRUE(server.WaitForHits("/list.json", 1));
  Run(3.0);
  EXPECT_EQ(server.Hits("/list.json"), 1) << "a failed answer is not asked again at once";
  Run(5.0);
  EXPECT_TRUE(server.WaitForHits("/list.json", 2));
  EXPECT_EQ(server.Hits("/list.json"), 2);
}

TEST_F(Promotion, AStoreNameFromTheListCannotChangeWhereTheLinkLeads) {
  IconAd ad;
  ad.bundle_id = "x&id=evil/../../path?y";
  ad.hit_link = server.Url("/hit");
  ad.CallIcon(*e, "https://store.example/details?id=");
  const auto opened = test::CapturedEvents(e->trace(), "open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"],
            "https://store.example/details?id=x%26id%3Devil%2F..%2F..%2Fpath%3Fy");
}

// A hostile list of 100,000 empty entries (300 KB) keeps the first 32, says so once, and asks
// for no more than 32 icons; it once took 1.3 GB.
TEST_F(Promotion, AHugeListKeepsTheFirstThirtyTwoEntriesAndSaysSoOnce) {
  std::string list = "[";
  for (int i = 0; i < 100'000; ++i) list += i ? ",{}" : "{}";
  server.Set("/huge.json", {200, list + "]"});
  Load("/huge.json");
  Run(2.0);
  ASSERT_TRUE(fetcher().adsFetched);
  EXPECT_EQ(fetcher().fetchedAds.size(), 32u);
  const auto logs = test::CapturedEvents(e->trace(), "log");
  EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                          [](const auto& l) {
                            return l["msg"].template get<std::string>().find(
                                       "the first 32 are kept") != std::string::npos;
                          }),
            1);
  EXPECT_LE(test::CapturedEvents(e->trace(), "http").size(), 1u + 32u);
}

// Numbers from the list are range-checked: an id beyond int refuses the entry (as a key of the
// wrong type does) instead of being converted.
TEST_F(Promotion, AnIdBeyondAnIntIsRefusedNotConverted) {
  for (const char* id : {"2.2e39", "-1e12", "3.5"}) {
    EXPECT_EQ(IconAd::CreateIconFromJSON(std::string(R"({"id": )") + id + "}"), nullptr) << id;
  }
  const auto three = IconAd::CreateIconFromJSON(R"({"id": 3.0})");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->id, 3);
}

// An icon whose header claims 16000 x 16000 pixels is refused from the header, with one log line;
// its entry never becomes ready.
TEST_F(Promotion, AnIconClaimingAHugePictureIsRefusedBeforeDecoding) {
  const auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  png += be32(13) + "IHDR" + be32(16000) + be32(16000) + std::string("\x08\x06\x00\x00\x00", 5) +
         be32(0);
  server.Set("/huge.png", {200, png});
  std::string entry = Entry(1, "com.maker.circus", true);
  entry.replace(entry.find("/icon.png"), 9, "/huge.png");
  server.Set("/list.json", {200, "[" + entry + "]"});
  Load("/list.json");
  Run(2.0);
  ASSERT_EQ(fetcher().fetchedAds.size(), 1u);
  EXPECT_FALSE(fetcher().fetchedAds[0]->ready);
  const auto logs = test::CapturedEvents(e->trace(), "log");
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const auto& l) {
    return l["msg"].template get<std::string>().find("16000 x 16000, larger than 1024") !=
           std::string::npos;
  }));
}

// A tracking link that is not a web address is not called, with one log line.
TEST_F(Promotion, ATrackingLinkThatIsNotHttpIsNotCalled) {
  IconAd ad;
  ad.bundle_id = "com.maker.circus";
  ad.hit_link = "file:///etc/passwd";
  ad.CallIcon(*e, "https://store.example/details?id=");
  Run(0.2);
  EXPECT_TRUE(test::CapturedEvents(e->trace(), "http").empty());
  const auto logs = test::CapturedEvents(e->trace(), "log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0]["msg"].get<std::string>().find("not an http or https address"),
            std::string::npos);
}

}  // namespace
}  // namespace game
