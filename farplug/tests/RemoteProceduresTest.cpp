// Procedure bodies against a fake player window and folder: the filter, the list text and its
// limit, the posted characters, and the two things that must never interleave.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/PlayerMessages.h"
#include "farplug/core/RemoteProcedures.h"

namespace farplug {
namespace {

using Message = std::tuple<uint32_t, uint32_t, int32_t>;

class FakePlayer : public PlayerWindow {
 public:
  // Sends and posts are recorded under one mutex, so calls from many threads can use one
  // FakePlayer.
  int32_t Send(int32_t message, int32_t wParam, int32_t lParam) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // wParam is stored as unsigned, so -7 is recorded as 0xFFFFFFF9.
    sent.emplace_back(static_cast<uint32_t>(message), static_cast<uint32_t>(wParam), lParam);
    // The answer depends on every argument, so a forwarded answer differs from the 0 that a
    // filtered message returns.
    return message ^ wParam ^ lParam ^ 0x5A5A;
  }
  bool Post(uint32_t message, uint32_t wParam, int32_t lParam) override {
    // Gives another poster every chance to slip in between two characters.
    std::this_thread::yield();
    std::lock_guard<std::mutex> lock(mutex_);
    // Posts are taken while accepting is above zero. Once it reaches zero, the next `refusing`
    // posts fail, and after that every post is taken. For example, accepting 3 and refusing 2 take
    // three posts, refuse two, then take the rest.
    if (accepting == 0 && refusing > 0) {
      --refusing;
      return false;
    }
    if (accepting > 0) --accepting;
    posted.emplace_back(message, wParam, lParam);
    return true;
  }

  // With `refusing` set, the queue takes `accepting` more posts, then refuses that many.
  size_t accepting = 0;
  int refusing = 0;
  std::vector<Message> sent, posted;

 private:
  std::mutex mutex_;
};

// Yields, for each pattern, the names the platform's search would; records what was asked.
class FakeFolder : public Folder {
 public:
  // namesRead counts across all searches. searchOpen is true while a Search_ object is alive, so a
  // test can check that each search was closed.
  std::map<std::string, std::vector<std::string>> names;
  std::vector<std::string> searched;
  size_t namesRead = 0;
  bool searchOpen = false;
  // Memory runs out at the start of this search (counted from 1), or at this name read.
  size_t searchWithoutMemory = 0;
  size_t nameWithoutMemory = 0;

  std::unique_ptr<FolderSearch> Search(const char* pattern) override {
    searched.push_back(pattern);
    // The pattern is recorded before the throw, so a search that fails for memory still shows in
    // `searched`. Because `searched` has at least one entry here, a value of 0 never throws.
    if (searched.size() == searchWithoutMemory) throw std::bad_alloc();
    auto found = names.find(pattern);
    // A pattern with no names gives null, as a search that finds nothing does.
    if (found == names.end() || found->second.empty()) return nullptr;
    return std::make_unique<Search_>(*this, found->second);
  }

 private:
  class Search_ : public FolderSearch {
   public:
    Search_(FakeFolder& folder, const std::vector<std::string>& names)
        : folder_(folder), names_(names) {
      folder_.searchOpen = true;
    }
    ~Search_() override { folder_.searchOpen = false; }
    bool NextName(std::string& name) override {
      if (next_ == names_.size()) return false;
      // The count rises before the comparison and runs across both searches. So nameWithoutMemory
      // 2 throws on the second name read overall, and 0 never throws.
      if (++folder_.namesRead == folder_.nameWithoutMemory) throw std::bad_alloc();
      name = names_[next_++];
      return true;
    }

   private:
    FakeFolder& folder_;
    // This refers into folder.names, so that map must not change while a search is open.
    const std::vector<std::string>& names_;
    size_t next_ = 0;
  };
};

struct Listing {
  uint32_t status;
  uint32_t bufferSize;
  bool nullBuffer;
  std::string text;
  // True when every byte after the text, up to bufferSize, is zero.
  bool restIsZero;
};

Listing List(RemoteProcedures& procedures) {
  remote::RemoteFileList list;
  // Value-initialised, so nullBuffer and restIsZero stay false unless they are set below.
  Listing result{};
  result.status = procedures.RemoteGetFileList(&list);
  result.bufferSize = list.bufferSize;
  result.nullBuffer = list.fileNames == nullptr;
  if (list.fileNames != nullptr) {
    // The text is read up to its first zero. restIsZero then checks the remaining bytes up to
    // bufferSize.
    result.text = reinterpret_cast<const char*>(list.fileNames);
    result.restIsZero = true;
    for (size_t i = result.text.size(); i < list.bufferSize; ++i) {
      result.restIsZero = result.restIsZero && list.fileNames[i] == 0;
    }
    remote::RemoteFree(list.fileNames);
  }
  return result;
}

struct Fixture {
  FakePlayer player;
  FakeFolder folder;
  int stops = 0;
  // Declared last because members are built in order. procedures keeps references to player and
  // folder, and its stop callback counts into stops.
  RemoteProcedures procedures{player, folder, [this] { ++stops; }};
};

TEST(RemoteSendMessage, PassesTheCommandMessageAndThePlayersRangeOnly) {
  // Only 273 and the range 1024 to 32767 pass. 0x10000 + 1024 fails, which shows the whole 32-bit
  // value is compared, not just its low 16 bits.
  const std::pair<int32_t, bool> cases[] = {
      {273, true},  {1024, true},   {1101, true},  {32767, true}, {0, false},
      {12, false},  {13, false},    {74, false},   {256, false},  {257, false},
      {272, false}, {274, false},   {1023, false}, {32768, false}, {-1, false},
      {INT_MIN, false}, {0x10000 + 1024, false}};
  for (auto [message, passes] : cases) {
    Fixture f;
    const int32_t answer = f.procedures.RemoteSendMessage(message, -7, 0x12345678);
    if (passes) {
      // The same formula as FakePlayer's answer, so the player's reply must come back unchanged.
      EXPECT_EQ(answer, message ^ -7 ^ 0x12345678 ^ 0x5A5A) << message;
      EXPECT_EQ(f.player.sent,
                (std::vector<Message>{{static_cast<uint32_t>(message), 0xFFFFFFF9u, 0x12345678}}))
          << message;
    } else {
      EXPECT_EQ(answer, 0) << message;
      EXPECT_TRUE(f.player.sent.empty()) << message;
    }
    // RemoteSendMessage never posts, whatever the message.
    EXPECT_TRUE(f.player.posted.empty());
  }
}

struct ListCase {
  const char* behaviour;
  std::vector<std::string> playlists, music;
  std::string text;
};

TEST(RemoteGetFileList, PlaylistsJoinedThenOneLineFeedThenEachMusicNameWithItsOwn) {
  // Music gets one leading line feed even with no playlists, and every music name keeps a trailing
  // one. The bytes-above-127 case shows that names are copied byte for byte.
  const ListCase cases[] = {
      {"playlists only", {"a.m3u", "b.m3u"}, {}, "a.m3u\nb.m3u"},
      {"music only", {}, {"c.mp3", "d.mp3"}, "\nc.mp3\nd.mp3\n"},
      {"both kinds", {"b.m3u", "a.m3u"}, {"d.mp3", "x.mpeg"}, "b.m3u\na.m3u\nd.mp3\nx.mpeg\n"},
      {"one of each", {"p.m3u"}, {"m.mp2"}, "p.m3u\nm.mp2\n"},
      {"nothing matches", {}, {}, ""},
      {"bytes above 127", {"\xE9t\xE9.m3u"}, {"\xFF\x80.mp3"}, "\xE9t\xE9.m3u\n\xFF\x80.mp3\n"},
  };
  for (const ListCase& c : cases) {
    Fixture f;
    f.folder.names = {{kPlaylistPattern, c.playlists}, {kMusicPattern, c.music}};
    const Listing listing = List(f.procedures);
    EXPECT_EQ(listing.status, remote::kFileListComplete) << c.behaviour;
    EXPECT_EQ(listing.bufferSize, remote::kFileListBufferSize) << c.behaviour;
    EXPECT_EQ(listing.text, c.text) << c.behaviour;
    EXPECT_TRUE(listing.restIsZero) << c.behaviour;
    // Playlists are searched before music, and each search is closed by the time the listing
    // returns.
    EXPECT_EQ(f.folder.searched, (std::vector<std::string>{"*.m3u", "*.mp*"})) << c.behaviour;
    EXPECT_FALSE(f.folder.searchOpen) << c.behaviour;
  }
}

std::vector<std::string> Names(size_t count, size_t length, const char* extension) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string name = std::to_string(i) + extension;
    // Names are padded at the front with 'n' to exactly `length`. For example, Names(2, 8, ".mp3")
    // gives "nnn0.mp3" and "nnn1.mp3". `length` must be at least the numeral plus the extension.
    names.push_back(std::string(length - name.size(), 'n') + name);
  }
  return names;
}

TEST(RemoteGetFileList, StopsAtTheLimitWithTheWholeNamesThatFitted) {
  constexpr size_t kLimit = remote::kFileListBufferSize - 1;  // characters before the zero
  constexpr size_t kPiece = 64;                                // a 63-character name and its line feed
  const size_t fitting = (kLimit - 1) / kPiece;                // after the one leading line feed
  // For a limit of 200, fitting is 199 / 64 = 3 and room is 199 - 192 = 7. That is the leading
  // line feed plus three 64-character pieces, with 7 characters left over.
  const size_t room = kLimit - 1 - fitting * kPiece;           // left for one last name and line feed

  struct Case {
    const char* behaviour;
    std::vector<std::string> music;
    uint32_t status;
    size_t namesKept;
  };
  std::vector<std::string> exact = Names(fitting, kPiece - 1, ".mp3");
  // The last name in exact has room - 1 characters, and with its line feed it fills the limit
  // exactly. The last name in oneOver is one character longer, so it does not fit.
  exact.push_back(Names(1, room - 1, ".mp3").front());
  std::vector<std::string> oneOver = Names(fitting, kPiece - 1, ".mp3");
  oneOver.push_back(Names(1, room, ".mp3").front());
  const Case cases[] = {
      {"far more than fit", Names(fitting + 100, kPiece - 1, ".mp3"), remote::kFileListCutShort, fitting},
      {"exactly the limit", exact, remote::kFileListComplete, fitting + 1},
      {"one character over", oneOver, remote::kFileListCutShort, fitting},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.folder.names = {{kMusicPattern, c.music}};
    const Listing listing = List(f.procedures);
    std::string expected = "\n";
    for (size_t i = 0; i < c.namesKept; ++i) expected += c.music[i] + "\n";
    EXPECT_EQ(listing.status, c.status) << c.behaviour;
    EXPECT_EQ(listing.text, expected) << c.behaviour;
    EXPECT_LE(listing.text.size(), kLimit) << c.behaviour;
    // The search ends at the first piece that did not fit.
    EXPECT_EQ(f.folder.namesRead, std::min(c.music.size(), c.namesKept + 1)) << c.behaviour;
    EXPECT_FALSE(f.folder.searchOpen) << c.behaviour;
  }
}

TEST(RemoteGetFileList, PlaylistsPastTheLimitEndTheListingBeforeMusicIsSearched) {
  Fixture f;
  const std::vector<std::string> playlists = Names(1000, 99, ".m3u");
  f.folder.names = {{kPlaylistPattern, playlists}, {kMusicPattern, {"c.mp3"}}};
  const Listing listing = List(f.procedures);
  // The first name takes 99 characters, every further one 100 with its line feed.
  const size_t kept = 1 + (remote::kFileListBufferSize - 1 - 99) / 100;
  std::string expected = playlists[0];
  for (size_t i = 1; i < kept; ++i) expected += "\n" + playlists[i];
  EXPECT_EQ(listing.status, remote::kFileListCutShort);
  EXPECT_EQ(listing.text, expected);
  // Once the playlists overrun, the music search is never started.
  EXPECT_EQ(f.folder.searched, (std::vector<std::string>{"*.m3u"}));
}

// This allocator always fails. The test installs it for one listing only and restores the previous
// allocator before any expectation is checked.
void* RefuseAllocation(size_t) { return nullptr; }

TEST(RemoteGetFileList, NoBufferAnswersFourteenWithANullList) {
  Fixture f;
  f.folder.names = {{kPlaylistPattern, {"a.m3u"}}};
  const remote::RemoteAllocator previous =
      remote::SetRemoteAllocator({RefuseAllocation, remote::RemoteFree});
  const Listing listing = List(f.procedures);
  remote::SetRemoteAllocator(previous);
  EXPECT_EQ(listing.status, remote::kFileListCutShort);
  EXPECT_EQ(listing.bufferSize, remote::kFileListBufferSize);
  // Even without a buffer, bufferSize still reports the usual size.
  EXPECT_TRUE(listing.nullBuffer);
}

TEST(RemoteGetFileList, MemoryRunningOutAnswersFourteenWithTheNamesGatheredSoFar) {
  struct Case {
    const char* behaviour;
    size_t searchWithoutMemory, nameWithoutMemory;
    std::string text;
  };
  // Name 2 is b.m3u, so only a.m3u is kept. Name 4 is d.mp3, so c.mp3 is kept with its line feeds.
  // A failed music search keeps both playlists without a music line feed. A failed first search
  // leaves nothing.
  const Case cases[] = {
      {"while reading a playlist name", 0, 2, "a.m3u"},
      {"while reading a music name", 0, 4, "a.m3u\nb.m3u\nc.mp3\n"},
      {"when the music search starts", 2, 0, "a.m3u\nb.m3u"},
      {"when the first search starts", 1, 0, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.folder.names = {{kPlaylistPattern, {"a.m3u", "b.m3u"}}, {kMusicPattern, {"c.mp3", "d.mp3"}}};
    f.folder.searchWithoutMemory = c.searchWithoutMemory;
    f.folder.nameWithoutMemory = c.nameWithoutMemory;
    Listing listing{};
    // No exception may leave the procedure, whichever step ran out of memory.
    ASSERT_NO_THROW(listing = List(f.procedures)) << c.behaviour;
    EXPECT_EQ(listing.status, remote::kFileListCutShort) << c.behaviour;
    EXPECT_EQ(listing.bufferSize, remote::kFileListBufferSize) << c.behaviour;
    EXPECT_EQ(listing.text, c.text) << c.behaviour;
    EXPECT_FALSE(f.folder.searchOpen) << c.behaviour;
  }
}

std::vector<Message> Posts(const std::string& text, int32_t code) {
  std::vector<Message> posts;
  // Each byte becomes one post with the byte as an unsigned wParam and the code as lParam,
  // followed by a zero. For example, "ab" gives three posts: 'a', 'b', 0.
  for (unsigned char c : text) posts.emplace_back(host::kMsgPlayer, c, code);
  posts.emplace_back(host::kMsgPlayer, 0, code);
  return posts;
}

TEST(PostTextToHost, PostsEveryByteUnsignedAndThenTheZero) {
  // The empty text posts only the zero. Bytes above 127 must arrive as 128 to 255, not as negative
  // values.
  const std::string texts[] = {"", "a.mp3", "C:\\M\xFCsik\\\xE9t\xE9.mp3", "\x80\xFF"};
  for (const std::string& text : texts) {
    Fixture f;
    EXPECT_EQ(f.procedures.RemoteAddFile(text.c_str()), 1);
    EXPECT_EQ(f.procedures.RemoteChangeDirectory(text.c_str()), 1);
    std::vector<Message> expected = Posts(text, host::kIpcPlayFileChar);
    for (const Message& m : Posts(text, host::kIpcChangeDirChar)) expected.push_back(m);
    EXPECT_EQ(f.player.posted, expected) << text;
    EXPECT_TRUE(f.player.sent.empty());
  }
}

TEST(PostTextToHost, TextsLongerThanAPathPostNothing) {
  const std::pair<size_t, int32_t> cases[] = {
      {kMaxPostedTextLength, 1}, {kMaxPostedTextLength + 1, 0}, {1 << 20, 0}};
  for (auto [length, result] : cases) {
    Fixture f;
    const std::string text(length, 'x');
    EXPECT_EQ(f.procedures.RemoteAddFile(text.c_str()), result) << length;
    EXPECT_EQ(f.procedures.RemoteChangeDirectory(text.c_str()), result) << length;
    std::vector<Message> expected;
    if (result == 1) {
      expected = Posts(text, host::kIpcPlayFileChar);
      for (const Message& m : Posts(text, host::kIpcChangeDirChar)) expected.push_back(m);
    }
    EXPECT_EQ(f.player.posted, expected) << length;
  }
}

TEST(PostTextToHost, AFullQueueCutsTheTextButTheZeroStillFollows) {
  struct Case {
    const char* behaviour;
    size_t accepting;
    int refusing;
    std::string posted;  // the characters that arrive before the zero
    bool zero;
    int32_t result;
  };
  const Case cases[] = {
      {"refused in the middle, room again for the zero", 3, 2, "C:\\", true, 0},
      {"only the zero refused, a few times", 6, 3, "C:\\Mus", true, 1},
      {"refused for good: the window is gone", 2, 1000, "C:", false, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.player.accepting = c.accepting;
    f.player.refusing = c.refusing;
    EXPECT_EQ(f.procedures.RemoteChangeDirectory("C:\\Mus"), c.result) << c.behaviour;
    std::vector<Message> expected = Posts(c.posted, host::kIpcChangeDirChar);
    if (!c.zero) expected.pop_back();
    EXPECT_EQ(f.player.posted, expected) << c.behaviour;
  }
}

TEST(PostTextToHost, TextsOfCallsAtTheSameTimeNeverInterleave) {
  Fixture f;
  std::set<std::string> names;
  std::vector<std::thread> callers;
  // There are 20 threads with 5 names each. Every name is unique by client and file, so the set
  // holds 100 paths.
  for (int client = 0; client < 20; ++client) {
    std::vector<std::string> mine;
    for (int file = 0; file < 5; ++file) {
      mine.push_back("client" + std::to_string(client) + "-file" + std::to_string(file) +
                     std::string(60, static_cast<char>('a' + client)) + ".mp3");
      names.insert(mine.back());
    }
    // mine is captured by value, so each thread keeps its own names after the loop moves on.
    callers.emplace_back([&f, mine] {
      for (const std::string& name : mine) f.procedures.RemoteAddFile(name.c_str());
    });
  }
  for (std::thread& t : callers) t.join();

  // Assemble as the player does: characters up to each zero make one path.
  std::multiset<std::string> assembled;
  std::string pending;
  for (const auto& [message, value, code] : f.player.posted) {
    ASSERT_EQ(message, host::kMsgPlayer);
    ASSERT_EQ(code, static_cast<int32_t>(host::kIpcPlayFileChar));
    if (value == 0) {
      assembled.insert(pending);
      pending.clear();
    } else {
      pending += static_cast<char>(value);
    }
  }
  // Equality means every path arrived whole and exactly once, with no character of another call
  // between its bytes.
  EXPECT_EQ(assembled, std::multiset<std::string>(names.begin(), names.end()));
}

// The folder writes each pattern into one shared buffer and searches with what the buffer then
// holds, as the plug-in does with its pattern buffer.
class SharedPatternFolder : public Folder {
 public:
  // The pattern is written, then the thread yields, then the buffer is checked. If it no longer
  // holds this pattern, another Search ran in between, and that is counted in splits. Returning
  // null makes every listing empty.
  std::unique_ptr<FolderSearch> Search(const char* pattern) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      buffer_ = pattern;
    }
    std::this_thread::yield();
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer_ != pattern) ++splits;
    return nullptr;
  }
  int splits = 0;

 private:
  std::mutex mutex_;
  std::string buffer_;
};

// splits stays zero only if no two Search calls overlap across the 20 threads × 50 listings. So
// RemoteGetFileList must serialise each search start.
TEST(RemoteGetFileList, PatternCopyAndSearchStartAreOneStepAcrossCalls) {
  FakePlayer player;
  SharedPatternFolder folder;
  RemoteProcedures procedures(player, folder, [] {});
  std::vector<std::thread> callers;
  for (int i = 0; i < 20; ++i) {
    callers.emplace_back([&procedures] {
      for (int n = 0; n < 50; ++n) List(procedures);
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(folder.splits, 0);
}

TEST(RemoteStopServer, StopsListening) {
  Fixture f;
  f.procedures.RemoteStopServer();
  // The stop callback runs exactly once, and the player is neither sent nor posted anything.
  EXPECT_EQ(f.stops, 1);
  EXPECT_TRUE(f.player.sent.empty());
  EXPECT_TRUE(f.player.posted.empty());
}

}  // namespace
}  // namespace farplug
