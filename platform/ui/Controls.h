// The intrinsic controls: Label, Frame, PictureBox, Image, Line, CommandButton, CheckBox and
// OptionButton. TextBox, ComboBox/ListBox and Timer have headers of their own.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

// CheckBox values.
constexpr int vbUnchecked = 0;
constexpr int vbChecked = 1;
constexpr int vbGrayed = 2;

// Alignment.
constexpr int vbLeftJustify = 0;
constexpr int vbRightJustify = 1;
constexpr int vbCenter = 2;

// The controls with a Caption: also read and set by name, and translated with the design texts.
class CaptionControl : public Control {
 public:
  using Control::Control;

  QString Caption() const { return caption_; }
  void setCaption(const QString& v);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 protected:
  // After the caption changed (and the view was told).
  virtual void captionChanged() {}

 private:
  QString caption_;
};

// Raises Change when the caption changed.
class Label : public CaptionControl {
 public:
  Label(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("Label"); }
  bool isFocusable() const override { return false; }

  int Alignment() const { return alignment_; }
  void setAlignment(int v);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
  void setBackStyle(int v);
  int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
  void setBorderStyle(int v);

  std::function<void()> Change;

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void captionChanged() override;

 private:
  int alignment_ = vbLeftJustify;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  int backStyle_ = 1;
  int borderStyle_ = 0;
};

// A frame groups controls (their Container) under a caption; it never takes the focus.
class Frame : public CaptionControl {
 public:
  Frame(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("Frame"); }
  bool isFocusable() const override { return false; }

  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);

  QString property(const QString& name) const override;

 private:
  int borderStyle_ = 1;
};

// A picture is named by text: a resource (":/icons/server.png") or a file path; empty: none.
class PictureBox : public Control {
 public:
  PictureBox(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("PictureBox"); }

  QString Picture() const { return picture_; }
  void setPicture(const QString& v);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);
  bool AutoRedraw() const { return autoRedraw_; }
  void setAutoRedraw(bool v);
  // Client area (the size less the border).
  int ScaleWidth() const;
  int ScaleHeight() const;
  // Clears what was drawn.
  void Cls();

  std::function<void()> Paint;

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 private:
  QString picture_;
  int borderStyle_ = 1;
  bool autoRedraw_ = false;
};

class Image : public Control {
 public:
  Image(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("Image"); }
  bool isFocusable() const override { return false; }
  bool hasTabIndex() const override { return false; }

  QString Picture() const { return picture_; }
  void setPicture(const QString& v);
  bool Stretch() const { return stretch_; }
  void setStretch(bool v);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 private:
  QString picture_;
  bool stretch_ = false;
};

class Line : public Control {
 public:
  Line(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("Line"); }
  bool isFocusable() const override { return false; }
  bool hasTabIndex() const override { return false; }

  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }
  void setX1(int v);
  void setY1(int v);
  void setX2(int v);
  void setY2(int v);
  int32_t BorderColor() const { return borderColor_; }
  void setBorderColor(int32_t v);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int v);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 private:
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int32_t borderColor_ = vbWindowText;
  int borderWidth_ = 1;
};

// Default: Enter on the form clicks it; Cancel: Escape clicks it (one of each per form).
class CommandButton : public CaptionControl {
 public:
  CommandButton(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("CommandButton"); }

  bool Default() const { return default_; }
  void setDefault(bool v);
  bool Cancel() const { return cancel_; }
  void setCancel(bool v);
  // Always False when read; setting True clicks the button (raises Click).
  bool Value() const { return false; }
  void setValue(bool v);
  QString Picture() const { return picture_; }
  void setPicture(const QString& v);

  // Clicks the button as Enter/Escape/Space do: raises Click when enabled (no focus change).
  void press();

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void keyUpAction(int& keyCode, int shift) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  QString picture_;
};

// Value 0 unchecked, 1 checked, 2 grayed; Click whenever the value changes, by the user or by
// code. A click by the user toggles between checked and unchecked (grayed becomes checked).
class CheckBox : public CaptionControl {
 public:
  CheckBox(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("CheckBox"); }

  int Value() const { return value_; }
  void setValue(int v);  // 380 outside 0..2
  int Alignment() const { return alignment_; }
  void setAlignment(int v);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void userClickAction(int button, int shift, float x, float y) override;
  void keyUpAction(int& keyCode, int shift) override;

 private:
  int value_ = vbUnchecked;
  int alignment_ = vbLeftJustify;
};

// One option of its container is selected; setting Value True (by the user or by code) clears
// the others of the container and raises Click (not when it was selected already).
class OptionButton : public CaptionControl {
 public:
  OptionButton(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("OptionButton"); }

  bool Value() const { return value_; }
  void setValue(bool v);
  int Alignment() const { return alignment_; }
  void setAlignment(int v);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void userClickAction(int button, int shift, float x, float y) override;
  void keyDownAction(int& keyCode, int shift) override;

 private:
  bool value_ = false;
  int alignment_ = vbLeftJustify;
};

}  // namespace ui
