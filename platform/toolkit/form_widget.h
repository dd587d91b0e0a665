// The Qt widgets behind forms and picture boxes (internal to the toolkit and the window manager).
#pragma once

#include <QWidget>

#include "platform/toolkit/toolkit.h"

class QKeyEvent;

namespace mv::tk {

int ButtonCode(Qt::MouseButtons b);
int16_t ShiftState(Qt::KeyboardModifiers m);

class FormWidget : public QWidget {
 public:
  explicit FormWidget(Form& form);
  Form& form() const { return form_; }
  // Runs the form's KeyDown; false when the handler swallowed the key (set its code to 0).
  bool DeliverKey(QKeyEvent* e);
  bool AlreadyPreviewed(const QKeyEvent* e) const;
  void MarkPreviewed(const QKeyEvent* e);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  Form& form_;
  const QKeyEvent* last_key_ = nullptr;
  quint64 last_key_time_ = 0;
  int last_key_code_ = 0;
};

}  // namespace mv::tk
