// The display window DisplayWindow: the show itself. Its Load covers the screen, composes the
// first two pictures into the picture buffers, starts the music and runs the first transition;
// each tick of Timer3 is one picture change; keys and the mouse end the show through EndShow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/music.h"
#include "engine/picture_buffer.h"
#include "engine/random_orders.h"
#include "engine/startup.h"
#include "platform/pictures/picture_worker.h"
#include "platform/session/lock_requests.h"
#include "platform/session/termination_signals.h"
#include "platform/toolkit/controls.h"
#include "platform/toolkit/toolkit.h"
#include "transitions/core/show.h"

namespace mv {

// The first point of one mouse-move handler, in the reporting object's own pixels.
struct MouseFirstPoint {
  float Mouse_X0 = 0, Mouse_Y0 = 0;
  bool Mouse_Set = false;
};

class DisplayWindow : public tk::Form, public DisplayHost, public MusicTimers {  // Marovinta_S
 public:
  // The show of the program whose settings and picture list `program` holds.
  explicit DisplayWindow(Program& program);
  ~DisplayWindow() override;

  // The controls, in the form's order.
  tk::Timer Timer2{*this, 200};           // CD poll
  tk::Timer Timer1{*this, 1000};          // MP3 keep-alive
  tk::PictureBox Pic_Dumy{*this, false};  // parent DC of the picture buffers
  tk::PictureBox Pic_DD{*this};           // composition surface, W x H
  // The loaded picture, sized to the picture's own size. It holds the decoded pixels only while
  // they are composed, and no drawing surface of its own: a picture of 100 MP would need one.
  tk::PictureBox Pic_D{*this, false};
  tk::Timer Timer3{*this, 1};     // image timer: one picture change per tick
  tk::PictureBox Display{*this};  // the display area every transition draws on
  tk::TextLabel lbl_Seq{*this};   // transition number and picture

  // The events. Handlers are public so the show can be driven without real input.
  void OnLoad() override;
  void OnQueryUnload(int& cancel, int unloadMode) override;
  void OnKeyDown(int16_t& keyCode, int16_t shift) override;
  void OnMouseDown(int button, int shift, float x, float y) override;
  void OnMouseMove(int button, int shift, float x, float y) override;
  void Display_MouseDown(int button, int shift, float x, float y);
  void Display_MouseMove(int button, int shift, float x, float y);
  void Timer3_Timer();

  // Ends the program, or returns when the password of the 95/98/Me family is refused.
  void EndShow();

  // DisplayHost: Display, the event loop and the hidden boxes, lent to the running transition.
  gdi::HDC DisplayDC() override { return Display.hDC(); }
  void RefreshDisplay() override { Display.Refresh(); }
  void DoEvents() override;
  void Sleep(int ms) override;
  gdi::HDC OldDC() override { return pics.OldDC(); }
  gdi::HDC NewDC() override { return pics.NewDC(); }
  gdi::HDC MirrorDC() override { return pics.Mem_Pic(2).hDC; }
  gdi::HDC Pic_DD_hDC() override { return Pic_DD.hDC(); }
  void HandOverToMirrorBuffer(gdi::HDC picture_dc) override;

  // MusicTimers.
  void SetTimer2Enabled(bool enabled) override { Timer2.SetEnabled(enabled); }

  // Marovinta_B's module state this window runs on.
  Program& program;
  PictureBuffers pics;
  int16_t Trans_No = 0;  // the transition of the current change, 1..140
  TransitionVars tv;
  Geometry geo;
  // Form-level state.
  EffectScratch fx;
  Bgm bgm;
  RandomOrders orders;
  int16_t Img_No = 0;
  float Org_W = 0, Org_H = 0;  // size of the picture last loaded into Pic_D
  bool Busy_Flg = false;
  MouseFirstPoint Form_Mouse, Display_Mouse;
  mv::Show show;

 private:
  bool StartedWithS() const { return program.StartedWithS(); }
  int16_t W() const { return geo.width; }
  int16_t H() const { return geo.height; }
  // Composition steps 2 to 7: picture i fitted (or at its own size) into Pic_DD.
  void ComposePicture(int16_t i);
  // Starts decoding picture i for the composition at the display size.
  void RequestPicture(int16_t i);
  // While the picture on screen stands, the next one is decoded (in random order it is drawn
  // from the bag now, and the next change takes it).
  void PrefetchNextPicture();
  // The picture after `from`: the next in sequential order, a draw from the bag in random order.
  int16_t FollowingPicture(int16_t from);
  // Runs the current transition with the next picture's decode started as early as the pictures'
  // order allows: before the transition in sequential order, after it in random order, whose draw
  // must come after the transition's own.
  void RunTransitionAndPrefetch();
  const std::string& PicturePath(int16_t i) const;
  // Pic_DD's image, through the hand-over bitmap, into the NEW buffer.
  void HandOver();
  void NextTransition();
  // Runs transition Trans_No; after the last one in sequential order, when it finished, sets
  // Trans_No to 0 so that the next change runs transition 1.
  void RunCurrentTransition();
  void NextPicture();
  // The caption of lbl_Seq; `at_start` for the display start, before any CD poll.
  void SetCaption(bool at_start);
  void MouseMoveRule(MouseFirstPoint& p, float x, float y);

  int16_t Drawn_Img = 0;  // random order: the picture drawn for the next change (0: none yet)
  bool Loading = false;   // the display start composes without running events
  pictures::PictureWorker decoder;
  // What else ends the show as a key does: the signals that ask the process to end, and the
  // session about to lock or the system about to sleep, whose screen locker needs the keyboard the
  // show holds.
  std::optional<session::TerminationSignals> end_signals;
  std::optional<session::LockRequests> lock_requests;
};

// The caption of lbl_Seq (UTF-8) for the transition number and the picture's path (CP932), or,
// while the CD is polled, the CD figures of the last poll (none yet at the display start).
std::string SequenceCaption(int16_t trans_no, std::string_view path, bool cd_polled, bool at_start,
                            const Bgm& bgm);

}  // namespace mv
