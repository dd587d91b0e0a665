#include "windows/settings_window.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/compose.h"
#include "platform/files/record_file.h"
#include "platform/pictures/pictures.h"
#include "tests/support/turned_photo.h"
#include "tests/support/verbose_log.h"
#include "tests/windows/windows_fixture.h"

namespace mv::windows::testing {
namespace {

namespace fs = std::filesystem;

class SettingsWindowTest : public WindowsTest {
 protected:
  // A picture file on the host and its Windows path.
  std::string Picture(const std::string& name, int w = 8, int h = 6) {
    const fs::path host = base_ / "pictures" / name;
    fs::create_directories(host.parent_path());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    EXPECT_TRUE(img.save(QString::fromStdString(host.string()), "BMP"));
    return files::WindowsPath(host).value();
  }
  std::vector<std::string> ListTexts(SettingsWindow& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.List_1->ListCount(); ++i) out.push_back(w.List_1->ItemTag(i));
    return out;
  }
  bool RemoveButtonShown(SettingsWindow& w) { return w.lbl_Cmd(6).Visible() && w.Img_Cmd(6).Visible(); }
};

TEST_F(SettingsWindowTest, SwitchingGroupsWritesTheLeftListAndKeepsEachGroupsOptions) {
  const std::string a = Picture("a.bmp"), c = Picture("c.bmp"), added = Picture("added.bmp");
  PutList(0, {a, c});
  ReadStored();  // no settings file: the defaults, group 0
  SettingsWindow w(b);
  w.Load();
  EXPECT_EQ(w.List_1->ListCount(), 2);
  EXPECT_EQ(w.lbl_Kensu->Caption(), "2 件");
  EXPECT_EQ(w.lbl_Group(0).ForeColor(), kBrightRed);
  EXPECT_FALSE(ListExists(1));  // colouring the groups makes no file

  openAnswers = {*files::HostPath(added)};
  w.lbl_Cmd_MouseUp(4);
  EXPECT_EQ(w.lbl_Kensu->Caption(), "3 件");
  w.Intval->SetValue(7);
  w.SetFit(0);
  w.BGM_Repeat->SetText("12");
  w.SelectGroup(1);

  EXPECT_EQ(ListBytes(0), ListRecord{a}.Encode() + ListRecord{c}.Encode() + ListRecord{added}.Encode());
  EXPECT_EQ(ListBytes(0).size(), 3u * 255);
  EXPECT_EQ(b.opt.Grp_Secs[0], 7);
  EXPECT_EQ(b.opt.Grp_Fit[0], 0);
  EXPECT_EQ(b.opt.Grp_Track[0], 12);
  EXPECT_EQ(w.lbl_Group(0).ForeColor(), kBrightRed);
  EXPECT_TRUE(ListExists(1));
  EXPECT_EQ(ListBytes(1), "");
  EXPECT_EQ(w.lbl_Kensu->Caption(), "");
  EXPECT_FALSE(RemoveButtonShown(w));
  EXPECT_EQ(b.opt.Cur_Group, 1);
  EXPECT_EQ(w.Intval->Value(), 1);  // group 1's own interval

  // Leaving the empty group leaves a black digit and an empty file; group 0 comes back whole.
  w.SelectGroup(0);
  EXPECT_EQ(w.lbl_Group(1).ForeColor(), kBlack);
  EXPECT_EQ(ListTexts(w), (std::vector<std::string>{a, c, added}));
  EXPECT_EQ(w.Intval->Value(), 7);
  EXPECT_EQ(w.lbl_Time->Caption(), "7");
  EXPECT_EQ(w.BGM_Repeat->Text(), "12");
  EXPECT_EQ(w.Img_Fit_G(0).GetPicture(), WindowPictures::Get().markOn);
}

TEST_F(SettingsWindowTest, AListThatCannotBeWrittenKeepsTheWindowOnItsGroup) {
  PutList(0, {Picture("a.bmp")});
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  // A folder where the list file should be: the rewrite fails.
  fs::remove(Data("Marovinta_0.rdm"));
  fs::create_directories(Data("Marovinta_0.rdm"));
  w.SelectGroup(2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("保存できませんでした"), std::string::npos);
  EXPECT_EQ(b.opt.Cur_Group, 0);
  EXPECT_EQ(w.List_1->ListCount(), 1);
}

TEST_F(SettingsWindowTest, SaveWritesTheRecordTheListAndTheTwentyIniKeys) {
  ReadStored();
  Settings& s = b.opt;
  for (int g = 0; g < kGroups; ++g) {
    s.Grp_Preview[g] = static_cast<int16_t>(g % 2);
    s.Grp_Size[g] = static_cast<int16_t>(g % 4);
    s.Grp_Trans_Seq[g] = static_cast<int16_t>((g + 1) % 2);
    s.Grp_Secs[g] = static_cast<int16_t>(g);
    s.Grp_Color[g] = 0x00102030u + static_cast<uint32_t>(g);
    s.Grp_Bgm[g] = static_cast<int16_t>(g % 3);
    s.Grp_Track[g] = static_cast<int16_t>(g + 3);
    s.Grp_Speed[g] = static_cast<int16_t>(1 + g % 5);
    s.Grp_Alpha[g] = static_cast<int16_t>(100 + g);
  }
  s.Grp_Bgm_File[3] = "Z:\\music\\" + Sj("曲") + ".mp3";
  s.Cur_Group = 3;
  ApplyGroup(s, 3);
  const std::string pic = Picture("p.bmp");
  SettingsWindow w(b);
  w.Load();
  openAnswers = {*files::HostPath(pic)};
  w.lbl_Cmd_MouseUp(4);
  w.SetLock(1);
  colorAnswer = 0x00ABCDEF;
  w.lbl_Cmd_MouseUp(10);
  w.lbl_Cmd_MouseDown(2);
  EXPECT_THROW(w.lbl_Cmd_MouseUp(2), Ended);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(w.Loaded());

  // The record, field by field at its offsets.
  const std::string rec = Slurp(Data("Marovinta_S.rdm"));
  ASSERT_EQ(rec.size(), 224u);
  auto i16 = [&](size_t at) { return files::GetInt16(rec, at); };
  EXPECT_EQ(i16(0), 3);
  EXPECT_EQ(i16(2), 1);
  for (int g = 0; g < kGroups; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(i16(4 + 2 * g), g % 2);
    EXPECT_EQ(i16(24 + 2 * g), g % 4);
    EXPECT_EQ(i16(44 + 2 * g), 1);  // fit as the defaults have it
    EXPECT_EQ(i16(64 + 2 * g), (g + 1) % 2);
    EXPECT_EQ(i16(104 + 2 * g), g);
    EXPECT_EQ(static_cast<uint32_t>(files::GetInt32(rec, 124 + 4 * g)),
              g == 3 ? 0x00ABCDEFu : 0x00102030u + g);
    EXPECT_EQ(i16(164 + 2 * g), g % 3);
    EXPECT_EQ(i16(184 + 2 * g), g + 3);
    EXPECT_EQ(i16(204 + 2 * g), 1 + g % 5);
  }
  EXPECT_EQ(ListBytes(3), ListRecord{pic}.Encode());

  // The INI file: one section, the music key before the opacity key, group by group.
  std::string ini = "[Section]\r\n";
  for (int g = 0; g < kGroups; ++g) {
    ini += "BGM\xCC\xA7\xB2\xD9_" + std::to_string(g) + "=" + s.Grp_Bgm_File[g] + "\r\n";
    ini += "\x94\xBC\x93\xA7\x96\xBE_" + std::to_string(g) + "=" + std::to_string(100 + g) + "\r\n";
  }
  EXPECT_EQ(Slurp(Data("Marovinta.ini")), ini);
}

TEST_F(SettingsWindowTest, ASaveThatFailsSaysSoAndKeepsTheWindowOpen) {
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  fs::remove(Data("Marovinta_S.rdm"));
  fs::create_directories(Data("Marovinta_S.rdm"));
  EXPECT_NO_THROW(w.lbl_Cmd_MouseUp(2));
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(w.Loaded());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Marovinta_S.rdm"), std::string::npos);
}

TEST_F(SettingsWindowTest, CancelEndsWithoutWriting) {
  ReadStored();
  const std::string before = Slurp(Data("Marovinta_S.rdm"));
  SettingsWindow w(b);
  w.Load();
  w.SetLock(1);
  EXPECT_THROW(w.lbl_Cmd_MouseUp(3), Ended);
  EXPECT_EQ(Slurp(Data("Marovinta_S.rdm")), before);
  EXPECT_FALSE(fs::exists(Data("Marovinta.ini")));
}

TEST_F(SettingsWindowTest, FolderScanTakesOrdinaryPicturesOfAnyCaseAndNothingElse) {
  ReadStored();
  const fs::path dir = base_ / "scan";
  fs::create_directories(dir / "sub");
  fs::create_directories(dir / "d.jpg");
  for (const char* name : {"b.BMP", "a.jpg", "c.Gif", "e.WMF", ".h.jpg", "x.png", "sub/y.bmp", "ro.JPG"})
    Put(dir / name, "x");
  fs::permissions(dir / "ro.JPG", fs::perms::owner_read | fs::perms::group_read);
  const std::string longName = std::string(250, 'n') + ".bmp";
  Put(dir / longName, "x");    // its path is longer than a list record
  Put(dir / "café.jpg", "x");  // CP932 has no "é"
  SettingsWindow w(b);
  w.Load();
  folderAnswer = dir;
  w.lbl_Cmd_MouseUp(5);
  const std::string z = files::WindowsPath(dir).value() + "\\";
  EXPECT_EQ(ListTexts(w),
            (std::vector<std::string>{z + "b.BMP", z + "c.Gif", z + "a.jpg", z + "ro.JPG", z + "e.WMF"}));
  EXPECT_EQ(w.lbl_Kensu->Caption(), "5 件");
  EXPECT_FALSE(RemoveButtonShown(w));
  // The two refused files are named, each with why.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "次のﾌｧｲﾙは追加しませんでした。\ncafé.jpg : Shift_JIS で表せない文字を含みます\n" +
                             longName + " : ﾊﾟｽが 255 ﾊﾞｲﾄを超えます");
  ASSERT_EQ(folderTitles.size(), 1u);
  EXPECT_EQ(folderTitles[0], "フォルダーをクリックして選択状態にしてから ＯＫ を押してください");

  // A cancelled browser adds nothing.
  folderAnswer.reset();
  w.lbl_Cmd_MouseUp(5);
  EXPECT_EQ(w.List_1->ListCount(), 5);
}

TEST_F(SettingsWindowTest, CommandsWaitWhileTheFolderScanLetsEventsRun) {
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  w.Busy_Flg = true;  // as during a scan
  w.lbl_Group(4).OnMouseDown(1, 0, 0, 0);
  EXPECT_EQ(b.opt.Cur_Group, 0);
  w.lbl_Cmd_MouseUp(8);
  w.lbl_Cmd_MouseUp(3);  // no end
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(w.Img_Cmd(3).GetPicture(), WindowPictures::Get().buttonReleased);
}

TEST_F(SettingsWindowTest, PathsTheRecordsCannotHoldAreRefused) {
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  const fs::path longName = base_ / (std::string(250, 'l') + ".bmp");
  Put(longName, "x");
  openAnswers = {longName, base_ / "caf\xC3\xA9\xE2\x82\xAC.bmp"};  // "café€": no CP932 form
  w.lbl_Cmd_MouseUp(4);
  w.lbl_Cmd_MouseUp(4);
  EXPECT_EQ(w.List_1->ListCount(), 0);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "このﾌｧｲﾙは設定できません。\n" + longName.string() + "\nﾊﾟｽが 255 ﾊﾞｲﾄを超えます");
  EXPECT_EQ(messages[1], "このﾌｧｲﾙは設定できません。\n" + (base_ / "café€.bmp").string() +
                             "\nShift_JIS で表せない文字を含みます");
  EXPECT_EQ(w.lbl_Kensu->Caption(), "0 件");
  ASSERT_EQ(openCalls.size(), 2u);
  EXPECT_EQ(openCalls[0].title, "ﾌｧｲﾙを開く");
  EXPECT_EQ(openCalls[0].filter_pattern, "*.bmp;*.gif;*.jpg;*.wmf");
}

TEST_F(SettingsWindowTest, ThumbnailsFitTheLongerSideTo89) {
  ReadStored();
  b.opt.Grp_Preview[0] = 1;
  ApplyGroup(b.opt, 0);
  SettingsWindow w(b);
  ShowActive(w);
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {{640, 480, 89, 67}, {480, 640, 67, 89}, {10, 10, 89, 89}, {2, 1, 89, 44}};
  for (const Case& c : cases)
    w.List_1->AddItem("", Picture(std::to_string(c.w) + "x" + std::to_string(c.h) + ".bmp", c.w, c.h));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ClickRow(*w.List_1, i);
    ASSERT_TRUE(ThumbnailSettled(w));
    EXPECT_EQ(w.Pic_K->Box().Width(), cases[i].tw);
    EXPECT_EQ(w.Pic_K->Box().Height(), cases[i].th);
    EXPECT_EQ(w.F_Size->Caption(),
              "Size ： " + std::to_string(cases[i].w) + " * " + std::to_string(cases[i].h));
    EXPECT_TRUE(RemoveButtonShown(w));
  }
  // A picture of a single colour shows as that colour inside the raised edge.
  const gdi::Surface s = gdi::DcSurface(w.Pic_K->Box().hDC());
  EXPECT_EQ(s.row(20)[40] & 0xFFFFFF, QColor(Qt::darkCyan).rgb() & 0xFFFFFF);

  // A file that does not load shows no thumbnail rather than the last one.
  w.List_1->AddItem("", "C:\\missing.bmp");
  ClickRow(*w.List_1, 4);
  ASSERT_TRUE(ThumbnailSettled(w));
  EXPECT_EQ(w.F_Size->Caption(), "");
  EXPECT_EQ(gdi::DcSurface(w.Pic_K->Box().hDC()).row(20)[40] & 0xFFFFFF, 0xE0E0E0u);

  // With the preview off a click empties the caption and the box but shows the remove button.
  ClickRow(*w.List_1, 0);
  w.SetPreview(0);
  w.lbl_Cmd(6).SetVisible(false);
  w.Img_Cmd(6).SetVisible(false);
  ClickRow(*w.List_1, 1);
  EXPECT_EQ(w.F_Size->Caption(), "");
  EXPECT_TRUE(RemoveButtonShown(w));
}

// A large JPEG is decoded no larger than its thumbnail needs; the caption and the thumbnail's
// shape still come from its own size, and the thumbnail looks as one stretched from the whole
// picture does.
TEST_F(SettingsWindowTest, ALargeJpegsThumbnailComesFromAReducedDecode) {
  ReadStored();
  b.opt.Grp_Preview[0] = 1;
  ApplyGroup(b.opt, 0);
  // Smooth ramps, so a thumbnail pixel sampled a few picture pixels away is still the same
  // colour; sides that are no multiple of 8 leave a partial block at the right and bottom.
  const int W = 1601, H = 1203;
  QImage ramp(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ramp.setPixel(x, y, qRgb(255 * x / W, 255 * y / H, 128));
  const fs::path host = base_ / "pictures" / "large.jpg";
  fs::create_directories(host.parent_path());
  ASSERT_TRUE(ramp.save(QString::fromStdString(host.string()), "JPEG", 95));
  const std::string path = files::WindowsPath(host).value();
  SettingsWindow w(b);
  ShowActive(w);
  w.List_1->AddItem("", path);

  const mv::testing::VerboseRuns log = mv::testing::CaptureVerboseLog([&] {
    ClickRow(*w.List_1, 0);
    ASSERT_TRUE(ThumbnailSettled(w));
  });
  EXPECT_NE(log.verbose.find(": 1601x1203 as 201x151 in "), std::string::npos) << log.verbose;
  EXPECT_EQ(w.F_Size->Caption(), "Size ： 1601 * 1203");
  ASSERT_EQ(QSize(w.Pic_K->Box().Width(), w.Pic_K->Box().Height()), QSize(89, 67));

  // The whole picture decoded and stretched as before, inside the raised edge.
  const gdi::UniqueBitmap whole(pictures::LoadPicture(path));
  const gdi::UniqueBitmap want_bmp(gdi::CreateBitmap32(89, 67));
  const gdi::UniqueDC whole_dc(gdi::CreateCompatibleDC(0)), want_dc(gdi::CreateCompatibleDC(0));
  const gdi::HGDIOBJ whole_held = gdi::SelectObject(whole_dc.get(), whole.get());
  const gdi::HGDIOBJ want_held = gdi::SelectObject(want_dc.get(), want_bmp.get());
  gdi::SetStretchBltMode(want_dc.get(), gdi::COLORONCOLOR);
  gdi::StretchBlt(want_dc.get(), 0, 0, 89, 67, whole_dc.get(), 0, 0, W, H, gdi::SRCCOPY);
  const gdi::Surface want = gdi::DcSurface(want_dc.get()), got = gdi::DcSurface(w.Pic_K->Box().hDC());
  int worst = 0;
  for (int y = 2; y < 65; ++y)
    for (int x = 2; x < 87; ++x)
      for (const int shift : {0, 8, 16})
        worst = std::max(
            worst, std::abs(int((got.row(y)[x] >> shift) & 255) - int((want.row(y)[x] >> shift) & 255)));
  EXPECT_LE(worst, 6);
  gdi::SelectObject(want_dc.get(), want_held);
  gdi::SelectObject(whole_dc.get(), whole_held);
}

// A photo stored turned shows upright in its thumbnail, the caption giving its upright size.
TEST_F(SettingsWindowTest, APhotoStoredTurnedShowsUpright) {
  ReadStored();
  b.opt.Grp_Preview[0] = 1;
  ApplyGroup(b.opt, 0);
  const QImage photo = mv::testing::UprightPhoto(201, 121);
  SettingsWindow w(b);
  ShowActive(w);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const fs::path host = base_ / "pictures" / ("turned" + std::to_string(orientation) + ".jpg");
    Put(host, mv::testing::TurnedPhoto(photo, orientation));
    w.List_1->AddItem("", files::WindowsPath(host).value());
  }
  // The upright photo stretched to the thumbnail's size, as the window stretches it.
  const int tw = 89, th = 54;
  const gdi::UniqueBitmap whole(pictures::ToBitmap(photo));
  const gdi::UniqueBitmap want_bmp(gdi::CreateBitmap32(tw, th));
  const gdi::UniqueDC want_dc(gdi::CreateCompatibleDC(0));
  const gdi::HGDIOBJ want_held = gdi::SelectObject(want_dc.get(), want_bmp.get());
  gdi::SetStretchBltMode(want_dc.get(), gdi::COLORONCOLOR);
  StretchSpan(want_dc.get(), 0, 0, tw, th, whole.get(), photo.width(), photo.height());
  const gdi::Surface want = gdi::DcSurface(want_dc.get());

  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE("orientation " + std::to_string(row + 1));
    QListWidget* list = w.List_1->list();
    list->scrollToItem(list->item(row));
    ClickRow(*w.List_1, row);
    ASSERT_TRUE(ThumbnailSettled(w));
    EXPECT_EQ(w.F_Size->Caption(), "Size ： 201 * 121");
    ASSERT_EQ(QSize(w.Pic_K->Box().Width(), w.Pic_K->Box().Height()), QSize(tw, th));
    const gdi::Surface got = gdi::DcSurface(w.Pic_K->Box().hDC());
    int worst = 0;
    for (int y = 2; y < th - 2; ++y)
      for (int x = 2; x < tw - 2; ++x)
        for (const int shift : {0, 8, 16})
          worst = std::max(
              worst, std::abs(int((got.row(y)[x] >> shift) & 255) - int((want.row(y)[x] >> shift) & 255)));
    EXPECT_LE(worst, 8);
  }
  gdi::SelectObject(want_dc.get(), want_held);
}

TEST_F(SettingsWindowTest, ListCommandsKeepTheirCountsAndSelection) {
  const std::string a = Picture("a.bmp"), c = Picture("c.bmp");
  PutList(0, {a, c});
  ReadStored();
  SettingsWindow w(b);
  ShowActive(w);
  // Removing with no row selected changes nothing, not even the count.
  w.lbl_Cmd_MouseUp(6);
  EXPECT_EQ(w.List_1->ListCount(), 2);
  EXPECT_EQ(w.lbl_Kensu->Caption(), "2 件");
  // Removing a row leaves no row selected (Qt would select the next one).
  ClickRow(*w.List_1, 0);
  w.lbl_Cmd_MouseUp(6);
  EXPECT_EQ(w.List_1->ListIndex(), -1);
  EXPECT_EQ(w.List_1->ListCount(), 1);
  ClickRow(*w.List_1, 0);
  w.lbl_Cmd_MouseUp(6);
  EXPECT_EQ(w.lbl_Kensu->Caption(), "0 件");
  EXPECT_FALSE(RemoveButtonShown(w));
  // A cancelled add still rewrites the count.
  w.lbl_Cmd_MouseUp(4);
  EXPECT_EQ(w.lbl_Kensu->Caption(), "0 件");
  // Clearing leaves the count empty, the digit black and the file as it was.
  openAnswers = {*files::HostPath(a)};
  w.lbl_Cmd_MouseUp(4);
  w.lbl_Cmd_MouseUp(8);
  EXPECT_EQ(w.List_1->ListCount(), 0);
  EXPECT_EQ(w.lbl_Kensu->Caption(), "");
  EXPECT_EQ(w.lbl_Group(0).ForeColor(), kBlack);
  EXPECT_EQ(ListBytes(0).size(), 2u * 255);
  // A cancelled colour dialog leaves the swatch; its custom colours are the system's.
  const gdi::COLORREF swatch = w.lbl_C->BackColor();
  w.lbl_Cmd_MouseUp(10);
  EXPECT_EQ(w.lbl_C->BackColor(), swatch);
  ASSERT_EQ(colorCalls.size(), 1u);
  EXPECT_EQ(colorCalls[0].custom[15], tk::GetSysColor(15));
}

TEST_F(SettingsWindowTest, MusicKindEnablesTheTrackOrTheFileButton) {
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  struct Case {
    int16_t kind;
    bool combo, file;
  };
  for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}}) {
    SCOPED_TRACE(c.kind);
    w.SetBgmKind(c.kind);
    EXPECT_EQ(w.BGM_Repeat->Enabled(), c.combo);
    EXPECT_EQ(w.lbl_Cmd(0).Enabled(), c.file);
    EXPECT_EQ(b.opt.Bgm_Kind, c.kind);
  }
  // The music file through the dialog.
  const fs::path song = base_ / "song.mp3";
  Put(song, "x");
  openAnswers = {song};
  w.lbl_Cmd_MouseUp(0);
  EXPECT_EQ(w.Fname_Path, files::WindowsPath(song).value());
  EXPECT_EQ(openCalls.back().filter_name, "BGMﾌｧｲﾙ (MP3 WAV)");
}

TEST_F(SettingsWindowTest, TrackTextSurvivesTheFillAndIsStoredAsANumber) {
  ReadStored();
  b.opt.Grp_Track[0] = 12;
  ApplyGroup(b.opt, 0);
  SettingsWindow w(b);
  w.Load();
  EXPECT_EQ(w.BGM_Repeat->Text(), "12");
  EXPECT_EQ(w.BGM_Repeat->ListCount(), 31);
  struct Case {
    const char* text;
    int16_t stored;
  };
  const Case cases[] = {{"", 0}, {"7", 7}, {"2.5", 2}, {"3.5", 4}, {"abc", 0}, {"99999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w.BGM_Repeat->SetText(c.text);
    w.StoreControls();
    EXPECT_EQ(b.opt.Grp_Track[0], c.stored);
  }
  // A number beyond 16 bits keeps the track stored before.
  w.BGM_Repeat->SetText("9");
  w.StoreControls();
  w.BGM_Repeat->SetText("99999");
  w.StoreControls();
  EXPECT_EQ(b.opt.Grp_Track[0], 9);
}

TEST_F(SettingsWindowTest, TheIntervalBarCountsUpwards) {
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  QScrollBar* bar = static_cast<QScrollBar*>(w.Intval->widget());
  EXPECT_EQ(w.Intval->Value(), 1);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the top arrow
  EXPECT_EQ(w.Intval->Value(), 2);
  EXPECT_EQ(w.lbl_Time->Caption(), "2");
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(w.Intval->Value(), 10);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(w.Intval->Value(), 0);
  EXPECT_EQ(w.lbl_Time->Caption(), "0");
}

TEST_F(SettingsWindowTest, TheTitleBarDragFollowsTheCursor) {
  ReadStored();
  SettingsWindow w(b);
  w.Load();
  w.Move(50, 50, w.Width(), w.Height());
  QCursor::setPos(100, 100);
  w.Image1_MouseDown(tk::vbRightButton);
  QCursor::setPos(130, 90);
  w.Image1_MouseMove();
  EXPECT_EQ(w.Left(), 50);  // a right press starts no drag
  QCursor::setPos(100, 100);
  w.Image1_MouseDown(tk::vbLeftButton);
  QCursor::setPos(130, 90);
  w.Image1_MouseMove();
  EXPECT_EQ(w.Left(), 80);
  EXPECT_EQ(w.Top(), 40);
  w.Image1_MouseUp();
  QCursor::setPos(10, 10);
  w.Image1_MouseMove();
  EXPECT_EQ(w.Left(), 80);
}

}  // namespace
}  // namespace mv::windows::testing

namespace mv::windows::testing {
namespace {

TEST_F(WindowsTest, ModeCShowsTheSettingsWindowUntilItCloses) {
  ReadSettings(b.opt);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* w = dynamic_cast<SettingsWindow*>(tk::Form::FindLoaded(kSettingsCaption));
    ASSERT_NE(w, nullptr);
    seen = w->Visible();
    w->ImgExit_MouseDown();
    w->ImgExit_MouseUp();
  });
  ShowSettingsWindow(b);
  EXPECT_TRUE(seen);
  EXPECT_EQ(tk::Form::FindLoaded(kSettingsCaption), nullptr);
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace mv::windows::testing
