// Picture buffers: who owns which handle across loads, and the hand-over through the bitmap file.
#include "engine/picture_buffer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/pictures/pictures.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using gdi::HBITMAP;
using gdi::HDC;

// The size of every test picture. PictureIn rejects any other size.
constexpr int kW = 24;
constexpr int kH = 18;

// A W x H bitmap whose pixels say which picture it is.
HBITMAP Picture(int id, int w = kW, int h = kH) {
  const HBITMAP bmp = gdi::CreateBitmap32(w, h);
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  for (int y = 0; y < h; ++y) {
    // Red holds the id, green x and blue y, so ids and sizes stay below 256. Picture(7) has RGB(7,
    // 3, 5) at x 3, y 5.
    for (int x = 0; x < w; ++x) s.row(y)[x] = gdi::ToPixel(gdi::RGB(id, x, y));
  }
  return bmp;
}

// GetObjectA returns 0 for a handle that no longer exists.
bool Alive(HBITMAP bmp) {
  gdi::BITMAP info{};
  return gdi::GetObjectA(bmp, sizeof info, &info) != 0;
}
// A DC counts as alive while it reports a selected bitmap.
bool AliveDC(HDC dc) {
  return gdi::CurrentBitmap(dc) != 0;
}

// The picture id a buffer shows (-1 when it holds nothing readable).
int PictureIn(HDC dc) {
  const gdi::Surface s = gdi::DcSurface(dc);
  if (!s || s.width != kW || s.height != kH) return -1;
  // The id is read from the red channel of pixel (0, 0). Every other pixel must then fit that id's
  // pattern, or the result is -1.
  const int id = static_cast<int>(gdi::ToColorRef(s.row(0)[0]) & 0xFF);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (s.row(y)[x] != gdi::ToPixel(gdi::RGB(id, x, y))) return -1;
    }
  }
  return id;
}

// Everything observable about one buffer, compared in one step to show a load left it untouched.
struct Snapshot {
  HDC hDC;
  HBITMAP bmp;
  HBITMAP old_bmp;
  int32_t width, height, width_bytes;
  int16_t planes, bits;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Snap(PictureBuffers& b, int k) {
  clsPicture& p = b.Mem_Pic(k);
  return {p.hDC,
          gdi::CurrentBitmap(p.hDC),
          b.Old_Bmp[static_cast<size_t>(k)],
          p.header.bmWidth,
          p.header.bmHeight,
          p.header.bmWidthBytes,
          p.header.bmPlanes,
          p.header.bmBitsPixel};
}

class PictureBufferTest : public ::testing::Test {
 protected:
  // start_ counts live objects before parent_ exists, so the final checks need parent_ released
  // first.
  gdi::Counts start_ = gdi::LiveCounts();
  gdi::UniqueDC parent_{gdi::CreateCompatibleDC(0)};

  // Buffer 2 goes through GetImageDC2. For any other buffer, Buf_Toggle is set to k before loading
  // into Mem_Pic(k).
  void Load(PictureBuffers& b, int k, HBITMAP img) {
    if (k == 2) {
      b.Mem_Pic(2).GetImageDC2(b, parent_.get(), img);
    } else {
      b.Buf_Toggle = static_cast<uint8_t>(k);
      b.Mem_Pic(k).GetImageDC(b, parent_.get(), img);
    }
  }
};

TEST_F(PictureBufferTest, FirstLoadDeletesNothingAndFillsTheHeader) {
  PictureBuffers b;
  const HBITMAP bystander = Picture(9);
  const HBITMAP img = Picture(1);
  const gdi::Counts before = gdi::LiveCounts();
  Load(b, 0, img);
  const gdi::Counts after = gdi::LiveCounts();
  // The first load adds one DC and no bitmap: the buffer selects img itself.
  EXPECT_EQ(after.dcs, before.dcs + 1);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  const clsPicture& p = b.Mem_Pic(0);
  EXPECT_NE(p.hDC, 0);
  EXPECT_EQ(gdi::CurrentBitmap(p.hDC), img);
  // The saved old bitmap is the stock one the new DC came with.
  EXPECT_EQ(b.Old_Bmp[0], gdi::StockBitmap());
  EXPECT_EQ(p.header.bmType, 0);
  EXPECT_EQ(p.header.bmWidth, kW);
  EXPECT_EQ(p.header.bmHeight, kH);
  // A 32-bit row is 24 × 4 = 96 bytes.
  EXPECT_EQ(p.header.bmWidthBytes, kW * 4);
  EXPECT_EQ(p.header.bmPlanes, 1);
  EXPECT_EQ(p.header.bmBitsPixel, 32);
  EXPECT_EQ(PictureIn(p.hDC), 1);
  EXPECT_TRUE(Alive(bystander));
  EXPECT_TRUE(AliveDC(parent_.get()));
  // The test created the bystander, so it deletes it.
  gdi::DeleteObject(bystander);
}

TEST_F(PictureBufferTest, LaterLoadsDeleteThePreviousBitmapAndDcOnceAndNothingLeaks) {
  PictureBuffers b;
  Load(b, 0, Picture(1));
  const gdi::Counts settled = gdi::LiveCounts();
  // Each pass checks that exactly the previous bitmap and DC were deleted while a fresh bystander
  // survives. Each load's new Picture replaces the deleted bitmap, so the counts stay at settled.
  // Ids i % 100 stay below 256.
  for (int i = 2; i < 2002; ++i) {
    const HDC prev_dc = b.Mem_Pic(0).hDC;
    const HBITMAP prev_bmp = gdi::CurrentBitmap(prev_dc);
    const HBITMAP bystander = Picture(200);
    Load(b, 0, Picture(i % 100));
    ASSERT_FALSE(Alive(prev_bmp)) << "load " << i;
    ASSERT_FALSE(AliveDC(prev_dc)) << "load " << i;
    ASSERT_TRUE(Alive(bystander)) << "load " << i;
    gdi::DeleteObject(bystander);
    ASSERT_EQ(gdi::LiveCounts().dcs, settled.dcs);
    ASSERT_EQ(gdi::LiveCounts().bitmaps, settled.bitmaps);
    ASSERT_EQ(PictureIn(b.Mem_Pic(0).hDC), i % 100);
  }
  // The lent parent DC stays with its owner and can be lent again.
  EXPECT_TRUE(AliveDC(parent_.get()));
}

TEST_F(PictureBufferTest, LoadsInto0Then1Leave0Untouched) {
  PictureBuffers b;
  Load(b, 0, Picture(1));
  const Snapshot zero = Snap(b, 0);
  Load(b, 1, Picture(2));
  Load(b, 1, Picture(3));
  EXPECT_EQ(Snap(b, 0), zero);
  EXPECT_EQ(PictureIn(b.Mem_Pic(0).hDC), 1);
  EXPECT_EQ(PictureIn(b.Mem_Pic(1).hDC), 3);
  // With the toggle at 1, buffer 1 is the new one and buffer 0 the old one.
  b.Buf_Toggle = 1;
  EXPECT_EQ(b.NewDC(), b.Mem_Pic(1).hDC);
  EXPECT_EQ(b.OldDC(), b.Mem_Pic(0).hDC);
}

TEST_F(PictureBufferTest, UnloadedBuffersReadAsNoDcAndEverythingIsReleasedWithTheBuffers) {
  {
    PictureBuffers b;
    // Buffers never loaded report DC 0. Loading buffer 2 leaves buffer 3 alone.
    EXPECT_EQ(b.Mem_Pic(3).hDC, 0);
    EXPECT_EQ(b.Mem_Pic(2).hDC, 0);
    Load(b, 0, Picture(1));
    Load(b, 1, Picture(2));
    Load(b, 2, Picture(3));
    Load(b, 2, Picture(4));
    EXPECT_EQ(PictureIn(b.Mem_Pic(2).hDC), 4);
    EXPECT_EQ(b.Mem_Pic(3).hDC, 0);
  }
  // Once the buffers go out of scope and the parent is released, counts must be back to where the
  // test began.
  parent_.reset();
  EXPECT_EQ(gdi::LiveCounts().dcs, start_.dcs);
  EXPECT_EQ(gdi::LiveCounts().bitmaps, start_.bitmaps);
}

// The hand-over goes through a file in a private program folder of its own.
class HandOverTest : public PictureBufferTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marovinta-buffers-XXXXXX";
    // mkdtemp makes a unique folder, and XDG_RUNTIME_DIR points at it, so the program folder lies
    // inside it.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    runtime_ = tmpl;
    setenv("XDG_RUNTIME_DIR", tmpl, 1);
  }
  void TearDown() override {
    std::error_code ec;
    // Removal errors are ignored so TearDown never fails a test.
    fs::remove_all(runtime_, ec);
  }

  // A picture box of W x H showing picture `id`, like Pic_DD after a composition.
  struct Box {
    gdi::UniqueBitmap bmp;
    gdi::UniqueDC dc;
    // The box's bitmap is selected into its own DC.
    explicit Box(int id) : bmp(Picture(id)), dc(gdi::CreateCompatibleDC(0)) {
      gdi::SelectObject(dc.get(), bmp.get());
    }
    // The stock bitmap is put back before the members are destroyed, so the bitmap is not still
    // selected when it is deleted.
    ~Box() { gdi::SelectObject(dc.get(), gdi::StockBitmap()); }
  };

  fs::path runtime_;
};

TEST_F(HandOverTest, HandOverPathIsMasterBmpInTheProgramFolder) {
  const std::string path = HandOverPath();
  // The handed-over path is in Windows form and maps to Master.bmp in the program folder, whose
  // parent is the test's runtime folder.
  ASSERT_TRUE(path.ends_with("\\Master.bmp")) << path;
  EXPECT_EQ(files::HostPath(path), files::ProgramFolder() / "Master.bmp");
  EXPECT_EQ(files::ProgramFolder().parent_path(), runtime_);
}

TEST_F(HandOverTest, PictureGoesThroughTheFileIntoTheNewBufferAndTheFileIsDeletedAtTheEnd) {
  PictureBuffers b;
  const std::string path = HandOverPath();
  const fs::path host = *files::HostPath(path);
  for (int id = 1; id <= 3; ++id) {
    Box box(id);
    // The toggle runs 1, 0, 1, so after the loop the old buffer (0) holds picture 2.
    b.Buf_Toggle = static_cast<uint8_t>(id % 2);
    HandOverPicture(b, HandOverTo::NewBuffer, parent_.get(), box.dc.get(), path);
    EXPECT_TRUE(fs::exists(host));
    EXPECT_EQ(PictureIn(b.NewDC()), id);
    // The buffer holds its own copy, because the box deletes its bitmap when it goes out of scope.
    EXPECT_NE(gdi::CurrentBitmap(b.NewDC()), box.bmp.get())
        << "the buffer must not take the box's own bitmap";
    // The parent DC used for the load is recorded.
    EXPECT_EQ(b.loaded_from.Load_Dc, parent_.get());
  }
  EXPECT_EQ(PictureIn(b.OldDC()), 2);
  {
    Box mirror(7);
    HandOverPicture(b, HandOverTo::MirrorBuffer, parent_.get(), mirror.dc.get(), path);
  }
  // The mirror hand-over fills buffer 2 and records its parent separately in Load_Dc2.
  EXPECT_EQ(PictureIn(b.Mem_Pic(2).hDC), 7);
  EXPECT_EQ(b.loaded_from.Load_Dc2, parent_.get());
  DeleteHandOverFile();
  EXPECT_FALSE(fs::exists(host));
  DeleteHandOverFile();  // already gone: nothing happens
}

// When the file cannot make the round trip, the NEW buffer still takes the new picture and never
// shows the one from two changes before.
TEST_F(HandOverTest, FailedHandOverStillBringsTheNewPicture) {
  // A folder where the file should be cannot be written over, not even by root.
  fs::create_directories(runtime_ / "taken" / "Master.bmp");
  // Three target paths: a folder sitting at the file's name, a file in a folder that does not
  // exist, and an empty path.
  const std::string unwritable = *files::WindowsPath(runtime_ / "taken" / "Master.bmp");
  const std::string not_a_folder = *files::WindowsPath(runtime_ / "missing" / "Master.bmp");
  for (const std::string& path : {unwritable, not_a_folder, std::string()}) {
    SCOPED_TRACE(path);
    PictureBuffers b;
    // The toggle alternates, so a buffer showing its own older content would read as id - 2 and
    // fail the check.
    for (int id = 1; id <= 4; ++id) {
      Box box(id);
      b.Buf_Toggle = static_cast<uint8_t>(id % 2);
      HandOverPicture(b, HandOverTo::NewBuffer, parent_.get(), box.dc.get(), path);
      EXPECT_EQ(PictureIn(b.NewDC()), id);
      EXPECT_NE(gdi::CurrentBitmap(b.NewDC()), box.bmp.get());
    }
  }
  parent_.reset();
  EXPECT_EQ(gdi::LiveCounts().dcs, start_.dcs);
  EXPECT_EQ(gdi::LiveCounts().bitmaps, start_.bitmaps);
}

TEST_F(HandOverTest, LoadFromAMissingFileKeepsTheBufferButTakesTheNewParent) {
  PictureBuffers b;
  Load(b, 1, Picture(5));
  const Snapshot before = Snap(b, 1);
  const gdi::UniqueDC other(gdi::CreateCompatibleDC(0));
  b.Buf_Toggle = 1;
  // The load fails and the buffer keeps its handles and picture, but the new parent DC is still
  // recorded.
  EXPECT_FALSE(LoadIntoBuffer(b, other.get(), *files::WindowsPath(runtime_ / "none.bmp")));
  EXPECT_EQ(Snap(b, 1), before);
  EXPECT_EQ(PictureIn(b.Mem_Pic(1).hDC), 5);
  EXPECT_EQ(b.loaded_from.Load_Dc, other.get());
  // Buffer 2 stays unloaded, and its parent is recorded all the same.
  EXPECT_FALSE(LoadIntoBuffer2(b, other.get(), *files::WindowsPath(runtime_ / "none.bmp")));
  EXPECT_EQ(b.Mem_Pic(2).hDC, 0);
  EXPECT_EQ(b.loaded_from.Load_Dc2, other.get());
}

TEST_F(HandOverTest, ThousandsOfChangesLeakNothing) {
  const std::string path = HandOverPath();
  {
    PictureBuffers b;
    Box warm(0);
    // The first two hand-overs fill buffers 0 and 1, so later loads only replace.
    HandOverPicture(b, HandOverTo::NewBuffer, parent_.get(), warm.dc.get(), path);
    b.Buf_Toggle = 1;
    HandOverPicture(b, HandOverTo::NewBuffer, parent_.get(), warm.dc.get(), path);
    const gdi::Counts settled = gdi::LiveCounts();
    for (int i = 0; i < 2000; ++i) {
      b.Buf_Toggle ^= 1;
      Box box(i % 200);
      // Every third change (i % 3 == 0, starting at i = 0) goes to the mirror buffer, and every
      // other change uses the empty path.
      HandOverPicture(b, i % 3 ? HandOverTo::NewBuffer : HandOverTo::MirrorBuffer, parent_.get(),
                      box.dc.get(), i % 2 ? path : std::string());
    }
    // The only growth is buffer 2's one DC and bitmap, first loaded at i = 0.
    EXPECT_EQ(gdi::LiveCounts().dcs, settled.dcs + 1);  // buffer 2 was loaded too
    EXPECT_EQ(gdi::LiveCounts().bitmaps, settled.bitmaps + 1);
  }
  parent_.reset();
  EXPECT_EQ(gdi::LiveCounts().dcs, start_.dcs);
  EXPECT_EQ(gdi::LiveCounts().bitmaps, start_.bitmaps);
}

}  // namespace
}  // namespace mv
