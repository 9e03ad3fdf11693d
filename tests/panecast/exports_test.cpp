// panecast.dll loaded by name, as a client loads it: exports, object lifecycle, failure
// values, the shared data section across processes, and the version resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "panecast_binding.h"

namespace {

using panecast_test::ChildProcess;

// Each test loads the DLL afresh. SetUp fails the test if any export cannot be resolved, and
// reports the names from dll.missing. TearDown destroys any presenter or attendee that a test left
// behind, even one that stopped early on a failed assertion, before it unloads the DLL. The null
// checks skip destroy entries that were never resolved.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dll.Load()) << "missing exports: " << dll.missing; }
  void TearDown() override {
    if (dll.DestroyPresent) dll.DestroyPresent();
    if (dll.DestroyAttendee) dll.DestroyAttendee();
    dll.Unload();
  }
  PanecastDll dll;
};

// There is no presenter here, so CaptureDesktop must fail and leave all four outputs as they were.
// The sentinel values show any write: a non-null pointer that is never dereferenced, 77, 9 and 55.
TEST_F(ExportsTest, PresenterExportsWithoutPresenterReportFailureAndWriteNothing) {
  uint8_t* packet = reinterpret_cast<uint8_t*>(0x1234);
  uint32_t length = 77, bands = 55;
  uint8_t key = 9;
  EXPECT_FALSE(dll.CaptureDesktop(&packet, &length, &key, &bands));
  EXPECT_EQ(packet, reinterpret_cast<uint8_t*>(0x1234));
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(key, 9);
  EXPECT_EQ(bands, 55u);
  uint8_t* piece = nullptr;
  uint32_t piece_length = 0;
  uint8_t any[32] = {};
  EXPECT_FALSE(dll.RetrieveSmallPacket(&piece, &piece_length, any, sizeof(any), 0));
  EXPECT_FALSE(dll.SetBitDepth(16));
  const uint8_t id[] = {1};
  EXPECT_FALSE(dll.SetRemoteControlStatus(1, id, 1));
  // These have no result; they must simply do nothing.
  dll.SetKeyInterval(5);
  uint32_t pid = GetCurrentProcessId();
  // The process list is a pointer plus a count; here it holds just this process's id.
  dll.SetCaptureProcess(&pid, 1);
  dll.DispatchRCCommand(any, sizeof(any));
  // Destroying with no presenter must be harmless, because TearDown does the same again.
  dll.DestroyPresent();
}

// Only the low 16 bits of the depth are compared with 8, 16, 24 and 32. 0x10010 has a low half of
// 0x10 = 16 and is accepted. 0xFFFF0020 has a low half of 0x20 = 32 and is accepted. 0x10000 has a
// low half of 0 and is refused. After DestroyPresent, even a valid depth fails because no
// presenter remains.
TEST_F(ExportsTest, BitDepthAcceptsOnlyTheFourDepthsByLow16Bits) {
  ASSERT_NE(dll.InitializePresent(), nullptr);
  struct Case {
    uint32_t bits;
    bool accepted;
  };
  const Case cases[] = {{8, true},  {16, true},      {24, true},        {32, true},
                        {12, false}, {0, false},     {0x10010, true},   {0x10000, false},
                        {64, false}, {0xFFFF0020, true}};
  // The result is tested for non-zero, so any non-zero value counts as accepted.
  for (const Case& c : cases) EXPECT_EQ(dll.SetBitDepth(c.bits) != 0, c.accepted) << c.bits;
  dll.DestroyPresent();
  EXPECT_FALSE(dll.SetBitDepth(16));
}

// Calling Initialize again while an object exists must still return a non-null object, for the
// presenter and for the attendee alike.
TEST_F(ExportsTest, InitializeReplacesTheObject) {
  void* first = dll.InitializePresent();
  ASSERT_NE(first, nullptr);
  void* second = dll.InitializePresent();
  ASSERT_NE(second, nullptr);
  void* a1 = dll.InitializeAttendee();
  void* a2 = dll.InitializeAttendee();
  EXPECT_NE(a1, nullptr);
  EXPECT_NE(a2, nullptr);
  dll.DestroyPresent();
  dll.DestroyPresent();  // a second destroy finds nothing to do
  dll.DestroyAttendee();
  // A one-byte id is refused here only because DestroyAttendee left no attendee.
  EXPECT_FALSE(dll.SetAttendeeUserID(reinterpret_cast<const uint8_t*>("a"), 1));
}

TEST_F(ExportsTest, AccessorsReadAnyPacketInEitherByteOrder) {
  // Key frame, HostOrder clear: big-endian fields.
  const uint8_t foreign[11] = {21, 0, 0, 0, 5, 0, 0, 0x01, 0x02, 0x01, 0};
  // Bytes 1 to 4 (0,0,0,5) read big-endian give 5. Bytes 5 to 8 (0,0,0x01,0x02) give 0x102.
  EXPECT_EQ(dll.GetFrameSeq(foreign), 5u);
  EXPECT_EQ(dll.GetPresentTime(foreign), 0x102u);
  EXPECT_EQ(dll.IsKeyFrame(foreign), 1u);
  // The same two values are stored low byte first: 5,0,0,0 and 0x02,0x01,0,0. The flag byte 0x06
  // shares no bit with the 0x01 of the packet above, so IsKeyFrame reads 0.
  const uint8_t host[11] = {11, 5, 0, 0, 0, 0x02, 0x01, 0, 0, 0x02 | 0x04, 0x08};
  EXPECT_EQ(dll.GetFrameSeq(host), 5u);
  EXPECT_EQ(dll.GetPresentTime(host), 0x102u);
  EXPECT_EQ(dll.IsKeyFrame(host), 0u);
  const uint8_t all_flags[11] = {21, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0};
  EXPECT_EQ(dll.IsKeyFrame(all_flags), 1u);  // exactly 1, not the flag byte
}

TEST_F(ExportsTest, AccessorsTakeANullPacketForNone) {
  // A null packet reads as 0 from each accessor instead of being dereferenced.
  EXPECT_EQ(dll.GetFrameSeq(nullptr), 0u);
  EXPECT_EQ(dll.GetPresentTime(nullptr), 0u);
  EXPECT_EQ(dll.IsKeyFrame(nullptr), 0u);
}

TEST_F(ExportsTest, RemoteControlStateAndSharedStatus) {
  // Word 4 of the shared section follows the presenter's remote-control status: 0 before control,
  // 1 after a start, 2 after a local end until the next capture.
  volatile uint32_t* shared = dll.SharedWords();
  ASSERT_NE(shared, nullptr);
  const uint8_t id[] = {'a', 't', '1'};
  EXPECT_FALSE(dll.SetRemoteControlStatus(0xFF, nullptr, 0)) << "not controlled: nothing to end";

  ASSERT_NE(dll.InitializePresent(), nullptr);
  static uint8_t long_id[513];
  struct Refused {
    uint32_t status;
    const uint8_t* id;
    uint32_t length;
  };
  // The refused cases are: a start (1) with no id, a start with a zero-length id, statuses 4, 5
  // and 0, and a 513-byte id. None of them may change word 4.
  const Refused refused[] = {{1, nullptr, 0}, {1, id, 0},  {4, nullptr, 3},
                             {5, id, 3},      {0, id, 3},  {1, long_id, 513}};
  for (const Refused& r : refused)
    EXPECT_FALSE(dll.SetRemoteControlStatus(r.status, r.id, r.length)) << r.status;
  EXPECT_EQ(shared[4], 0u);

  // Only the low byte of the status counts.
  EXPECT_TRUE(dll.SetRemoteControlStatus(0x7701, id, sizeof(id)));
  // 0x7701 has a low byte of 0x01, so control starts and word 4 becomes 1.
  EXPECT_EQ(shared[4], 1u);
  // The hooks report a local end with 0xFF; the next capture turns it into RC_ENDED.
  EXPECT_TRUE(dll.SetRemoteControlStatus(0xFF, nullptr, 0));
  EXPECT_EQ(shared[4], 2u);
  // A second end is refused because control has already ended; word 4 stays 2.
  EXPECT_FALSE(dll.SetRemoteControlStatus(0xFF, nullptr, 0));
  uint8_t* packet = nullptr;
  uint32_t length = 0;
  uint8_t key = 0;
  // The result of the capture is ignored; the capture is made only so that it clears the pending
  // end.
  dll.CaptureDesktop(&packet, &length, &key, nullptr);
  EXPECT_EQ(shared[4], 0u);

  EXPECT_TRUE(dll.SetRemoteControlStatus(1, id, sizeof(id)));
  dll.DestroyPresent();  // ends control as status 3 does
  EXPECT_EQ(shared[4], 0u);
}

TEST_F(ExportsTest, AttendeeIdAndRemoteControlStatus) {
  uint8_t state = 0;
  // Without an attendee the status query fails before it looks at its arguments.
  EXPECT_FALSE(dll.GetRemoteControlStatus(&state, nullptr, nullptr)) << "no attendee";
  ASSERT_NE(dll.InitializeAttendee(), nullptr);
  // The id is refused when it is null, when it is zero bytes long, or when it is 513 bytes long;
  // only "abc" with length 3 is taken.
  EXPECT_FALSE(dll.SetAttendeeUserID(nullptr, 3));
  EXPECT_FALSE(dll.SetAttendeeUserID(reinterpret_cast<const uint8_t*>("abc"), 0));
  static uint8_t long_id[513];
  EXPECT_FALSE(dll.SetAttendeeUserID(long_id, sizeof(long_id)));
  EXPECT_TRUE(dll.SetAttendeeUserID(reinterpret_cast<const uint8_t*>("abc"), 3));

  // A null state pointer fails the query. The id buffer may be null as long as a size pointer is
  // given.
  EXPECT_FALSE(dll.GetRemoteControlStatus(nullptr, nullptr, nullptr));
  uint32_t size = 0;
  EXPECT_TRUE(dll.GetRemoteControlStatus(&state, nullptr, &size));
  EXPECT_EQ(state, 3) << "an attendee starts idle";
}

TEST_F(ExportsTest, ShowDesktopSurvivesMalformedPacketsAndNeedsAnAttendee) {
  // The packet holds only an 11-byte header inside a 32-byte buffer. It is refused solely because
  // there is no attendee yet.
  uint8_t packet[32] = {11, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0};
  EXPECT_FALSE(dll.ShowDesktop(packet, 11)) << "no attendee";
  ASSERT_NE(dll.InitializeAttendee(), nullptr);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"no sections, before any key frame", {11, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0}},
      {"key frame cut after its header", {21, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x08, 1, 0}},
      {"key frame whose tile section runs past its end",
       {21, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x08, 1, 0, 0, 0, 0, 0, 0, 4, 0, 3,
        8, 0xFF, 0xFF, 0, 0}},
      {"foreign byte order with a huge section length",
       {21, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x08, 0, 1, 0, 0, 0, 0, 4, 0, 3, 0,
        8, 0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    // The export takes a non-const pointer and c.bytes is const, so each case is passed as a copy
    // of exactly its own size.
    std::vector<uint8_t> copy = c.bytes;
    EXPECT_TRUE(dll.ShowDesktop(copy.data(), uint32_t(copy.size()))) << c.what;
  }
}

TEST_F(ExportsTest, AnnotationNeedsNeitherPresenterNorAttendee) {
  // The annotation window is independent of the presenter and the attendee. A second show returns
  // the same HWND. Closing destroys it, so IsWindow turns false, and a second close has nothing to
  // do.
  HWND tool = dll.ShowAnnotate();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(IsWindow(tool));
  EXPECT_EQ(dll.ShowAnnotate(), tool) << "a shown tool window is returned again";
  dll.CloseAnnotate();
  EXPECT_FALSE(IsWindow(tool));
  dll.CloseAnnotate();  // nothing left to close
}

// Starts shared_section_peer.exe with its standard output on an anonymous pipe. Returns all the
// text the peer printed, or a short phrase naming the step that failed, so a mismatch in the
// caller shows why.
std::string RunPeer() {
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &sa, 0)) return "no pipe";
  // The pipe is made inheritable, then the read end is made non-inheritable again, so the child
  // inherits only the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  const ChildProcess::StandardHandles handles = {nullptr, write_end,
                                                 GetStdHandle(STD_ERROR_HANDLE)};
  const ChildProcess peer("shared_section_peer.exe", &handles);
  // The parent's copy of the write end must be closed. While it stays open, ReadFile below would
  // never see end-of-file after the peer exits.
  CloseHandle(write_end);
  if (!peer.started()) {
    CloseHandle(read_end);
    return "not started";
  }
  std::string out;
  char buf[128];
  DWORD got;
  while (ReadFile(read_end, buf, sizeof(buf), &got, nullptr) && got) out.append(buf, got);
  CloseHandle(read_end);
  // The wait is limited to 10000 ms. A non-zero exit code comes back as text such as "exit 3", so
  // the caller's string comparison fails with the reason.
  if (!peer.WaitForExit(10000)) return "did not end";
  if (peer.exit_code() != 0) return "exit " + std::to_string(peer.exit_code());
  return out;
}

TEST_F(ExportsTest, SharedSectionIsSeenByAnotherProcess) {
  volatile uint32_t* shared = dll.SharedWords();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared[7], 0u) << "Wine reports an NT-family system by default";
  // The peer's output must echo 4242 from word 5. Afterwards word 6 must hold 4243, a value this
  // process did not write, which shows both processes map the same words.
  shared[5] = 4242;
  shared[6] = 0;
  EXPECT_EQ(RunPeer(), "4242 0");
  EXPECT_EQ(shared[6], 4243u) << "the peer's write is visible here";
  // Words 5 and 6 are cleared so that no later test sees these values.
  shared[5] = shared[6] = 0;
}

// Wine's per-program Windows version lets the peer see a 95/98/Me-family system; its
// entry point then sets word 7, which every process sees.
TEST_F(ExportsTest, EntryPointRecordsThe9xFamilyInTheSharedSection) {
  volatile uint32_t* shared = dll.SharedWords();
  ASSERT_NE(shared, nullptr);
  HKEY key;
  // A Wine AppDefaults key applies only to the program with that file name, so only the peer sees
  // the 98 family.
  const char* path = "Software\\Wine\\AppDefaults\\shared_section_peer.exe";
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The length 6 includes the terminating NUL of "win98".
  RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
  RegCloseKey(key);
  std::string out = RunPeer();
  // The key is deleted before the checks run, so a failed expectation does not leave it set.
  RegDeleteKeyA(HKEY_CURRENT_USER, path);
  EXPECT_EQ(out, "0 1");
  EXPECT_EQ(shared[7], 1u);
  // Word 7 is cleared so that a later check expecting 0 in word 7 is not affected.
  shared[7] = 0;
}

TEST(VersionResourceTest, StringsAndNumbers) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA("panecast.dll", &handle);
  ASSERT_GT(size, 0u);
  // The std::string serves as a byte buffer of exactly the size Windows reported.
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA("panecast.dll", 0, size, &block[0]));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(&block[0], "\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000002u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000002u);

  struct Translation {
    WORD language, code_page;
  }* tr = nullptr;
  ASSERT_TRUE(VerQueryValueA(&block[0], "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr),
                             &len));
  ASSERT_GE(len, sizeof(Translation));
  char prefix[64];
  // The first translation entry names the string block as eight hex digits, language then code
  // page; for example 0x0409 and 0x04b0 give "040904b0".
  wsprintfA(prefix, "\\StringFileInfo\\%04x%04x\\", tr->language, tr->code_page);
  const std::pair<const char*, const char*> expected[] = {
      {"FileVersion", "1, 0, 0, 2"},
      {"ProductVersion", "1, 0, 0, 2"},
      {"FileDescription", "application share"},
      {"InternalName", "panecast"},
      {"OriginalFilename", "panecast.dll"},
      {"ProductName", "zelnor application share"},
      {"CompanyName", "zelnor"},
  };
  for (const auto& e : expected) {
    char* value = nullptr;
    std::string query = std::string(prefix) + e.first;
    // Each string is looked up inside that block, and value points into the block.
    ASSERT_TRUE(VerQueryValueA(&block[0], query.c_str(), reinterpret_cast<void**>(&value), &len))
        << e.first;
    EXPECT_STREQ(value, e.second) << e.first;
  }
}

}  // namespace
