// The preview window PreviewWindow: a borderless child of the host's preview box showing one of
// three built-in pictures, chosen at random at each start.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/toolkit/controls.h"
#include "platform/toolkit/toolkit.h"

namespace mv {

// The built-in pictures: 200 x 150 colour JPEGs, as embedded.
constexpr int kPreviewPictures = 3;
std::string_view PreviewPictureBytes(int k);

class PreviewWindow : public tk::Form {  // Marovinta_X
 public:
  PreviewWindow();

  // Master(0..2), one picture each, hidden until ShowPreview picks one.
  tk::Indexed<tk::PictureBox> Master;

  // Ends the program once the host window is gone: the preview box goes with the host's dialog,
  // and a child window with its parent.
  void WatchHost(tk::HWND host);

 private:
  tk::Timer host_watch_{*this, 500};

 protected:
  void OnLoad() override;
  void OnUnload(int& cancel) override;
};

// Placement of the preview window in twips (Pv_Left, Pv_Top, Pv_Width, Pv_Height).
struct PreviewPlace {
  int16_t Pv_Left = 0, Pv_Top = 0, Pv_Width = 0, Pv_Height = 0;
};

// Places the window, sizes the three boxes to it, shows one picked at random and shows the
// window modeless. Answers the box shown.
int ShowPreview(PreviewWindow& window, const PreviewPlace& place);

}  // namespace mv
