/*
 * Finds a skin's styles by name and builds the default skin in code. Default starts from a fresh
 * GuiSkin, whose members already carry their names, and sets only what differs from a plain
 * GuiStyle; anything not mentioned keeps that default, such as stretching in width. Some styles
 * begin as copies of others, so the order of statements matters: a copy takes only what its source
 * was given before that point.
 */
#include <algorithm>
#include <cctype>

#include "engine/gui/gui_style.h"

namespace engine {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts are needed since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr Color kText{0.92f, 0.93f, 0.95f, 1};
constexpr Color kTextBright{1, 1, 1, 1};
constexpr Color kTextDark{0.10f, 0.11f, 0.13f, 1};

// A style whose four states use the textures "<prefix>", "<prefix>-hover", "<prefix>-active"
// and "<prefix>-focused"; the "on" states add "-on".
void Textured(GuiStyle& s, const std::string& prefix, Color text, Color hoverText) {
  // Each assignment replaces a state's background and colour together, so a colour set earlier is
  // lost. The prefix "skin/button" gives onHover the texture "skin/button-on-hover".
  s.normal = {prefix, text};
  s.hover = {prefix + "-hover", hoverText};
  s.active = {prefix + "-active", hoverText};
  s.focused = {prefix + "-focused", hoverText};
  s.onNormal = {prefix + "-on", text};
  s.onHover = {prefix + "-on-hover", hoverText};
  s.onActive = {prefix + "-on-active", hoverText};
  s.onFocused = {prefix + "-on-focused", hoverText};
}

}  // namespace

// Matches the name stored in each style, not the member it sits in. The result points into this
// skin, so it must not outlive the skin or a change that moves customStyles' elements.
const GuiStyle* GuiSkin::Find(std::string_view styleName) const {
  const GuiStyle* standard[] = {&box,
                                &button,
                                &toggle,
                                &label,
                                &textField,
                                &textArea,
                                &window,
                                &horizontalSlider,
                                &horizontalSliderThumb,
                                &verticalSlider,
                                &verticalSliderThumb,
                                &horizontalScrollbar,
                                &horizontalScrollbarThumb,
                                &verticalScrollbar,
                                &verticalScrollbarThumb,
                                &scrollView};
  // Standard styles come first, so a custom style with the same name is not reached; among custom
  // ones the earliest wins.
  for (const GuiStyle* s : standard)
    if (SameName(s->name, styleName)) return s;
  for (const GuiStyle& s : customStyles)
    if (SameName(s.name, styleName)) return &s;
  return nullptr;
}

// Flat dark panels with light text. Textures are named "skin/<what>"; a renderer draws them as
// rounded nine-slice panels, and nothing here depends on their pixels.
GuiSkin GuiSkin::Default() {
  GuiSkin skin;
  skin.name = "default";

  skin.label.normal.textColor = kText;
  skin.label.hover.textColor = kText;
  skin.label.active.textColor = kText;
  skin.label.focused.textColor = kText;
  skin.label.padding = RectOffset(3, 3, 3, 3);
  skin.label.margin = RectOffset(4);
  skin.label.wordWrap = true;
  skin.label.fontSize = kDefaultFontSize;

  Textured(skin.box, "skin/box", kText, kText);
  skin.box.alignment = TextAnchor::UpperCenter;
  skin.box.border = RectOffset(6);
  skin.box.padding = RectOffset(4);
  skin.box.margin = RectOffset(4);

  Textured(skin.button, "skin/button", kText, kTextBright);
  skin.button.alignment = TextAnchor::MiddleCenter;
  skin.button.border = RectOffset(6);
  // The arguments run left, right, top, bottom: 6 pixels at each side, 3 above and below.
  skin.button.padding = RectOffset(6, 6, 3, 3);
  skin.button.margin = RectOffset(4);
  // Stretching is on by default; without this a laid-out button would fill its group's width
  // instead of fitting its text.
  skin.button.stretchWidth = false;

  Textured(skin.toggle, "skin/toggle", kText, kTextBright);
  skin.toggle.alignment = TextAnchor::MiddleLeft;
  // Only the left and top edges stay unscaled, which keeps a 14 by 14 corner intact; the left
  // padding of 18 starts the text 4 pixels past it.
  skin.toggle.border = RectOffset(14, 0, 14, 0);
  skin.toggle.padding = RectOffset(18, 3, 3, 3);
  skin.toggle.margin = RectOffset(4);
  skin.toggle.stretchWidth = false;

  Textured(skin.textField, "skin/textfield", kTextDark, kTextDark);
  skin.textField.alignment = TextAnchor::MiddleLeft;
  skin.textField.border = RectOffset(4);
  skin.textField.padding = RectOffset(4, 4, 3, 3);
  skin.textField.margin = RectOffset(4);
  skin.textField.clipping = TextClipping::Clip;
  // Copied once the text field is complete, so the area shares its textures, colours and clipping.
  // The copy brings the name along too, and Find could not tell the two apart unless it is
  // replaced.
  skin.textArea = skin.textField;
  skin.textArea.name = "textarea";
  skin.textArea.wordWrap = true;
  skin.textArea.alignment = TextAnchor::UpperLeft;

  Textured(skin.window, "skin/window", kText, kText);
  skin.window.alignment = TextAnchor::UpperCenter;
  skin.window.border = RectOffset(8, 8, 22, 8);
  skin.window.padding = RectOffset(8, 8, 22, 8);
  // The title is placed inside the padding, which begins 22 down; moving it up by 18 puts it 4
  // pixels below the window's top edge, within the band kept clear of content.
  skin.window.contentOffset = {0, -18};
  skin.window.stretchHeight = true;

  skin.horizontalSlider.normal.background = "skin/slider";
  skin.horizontalSlider.border = RectOffset(3);
  skin.horizontalSlider.fixedHeight = 12;
  skin.horizontalSlider.margin = RectOffset(4);
  skin.horizontalSliderThumb.normal.background = "skin/thumb";
  skin.horizontalSliderThumb.hover.background = "skin/thumb-hover";
  skin.horizontalSliderThumb.active.background = "skin/thumb-active";
  skin.horizontalSliderThumb.fixedWidth = 12;
  skin.horizontalSliderThumb.fixedHeight = 12;
  // Turns the horizontal slider on its side: the copied height of 12 has to be cleared to 0, or
  // the bar could not grow in length, and the fixed size and stretching move to the other axis.
  skin.verticalSlider = skin.horizontalSlider;
  skin.verticalSlider.name = "verticalslider";
  skin.verticalSlider.fixedHeight = 0;
  skin.verticalSlider.fixedWidth = 12;
  skin.verticalSlider.stretchWidth = false;
  skin.verticalSlider.stretchHeight = true;
  // The thumb is 12 by 12, so only its name has to change.
  skin.verticalSliderThumb = skin.horizontalSliderThumb;
  skin.verticalSliderThumb.name = "verticalsliderthumb";

  skin.horizontalScrollbar.normal.background = "skin/scrollbar";
  skin.horizontalScrollbar.fixedHeight = 14;
  skin.horizontalScrollbarThumb.normal.background = "skin/scrollbar-thumb";
  skin.horizontalScrollbarThumb.hover.background = "skin/scrollbar-thumb-hover";
  skin.horizontalScrollbarThumb.active.background = "skin/scrollbar-thumb-active";
  // As thick as the bar's 14 pixels; the width stays 0, leaving the thumb's length to the
  // rectangle it is drawn in.
  skin.horizontalScrollbarThumb.fixedHeight = 14;
  skin.verticalScrollbar.normal.background = "skin/scrollbar";
  skin.verticalScrollbar.fixedWidth = 14;
  skin.verticalScrollbar.stretchWidth = false;
  skin.verticalScrollbarThumb.normal.background = "skin/scrollbar-thumb";
  skin.verticalScrollbarThumb.hover.background = "skin/scrollbar-thumb-hover";
  skin.verticalScrollbarThumb.active.background = "skin/scrollbar-thumb-active";
  skin.verticalScrollbarThumb.fixedWidth = 14;
  skin.verticalScrollbarThumb.stretchWidth = false;

  skin.scrollView.normal.background = "skin/scrollview";
  skin.scrollView.border = RectOffset(4);
  // Together with the default stretch in width, this lets a laid-out view take up spare room both
  // ways.
  skin.scrollView.stretchHeight = true;
  return skin;
}

}  // namespace engine
