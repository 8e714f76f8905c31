// Owning wrappers for the GDI objects and image lists the forms use.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

namespace forms {

// Not copyable; each destroys what it holds.
class Font {
public:
  // `face` is our own Shift-JIS text.
  Font(const char *face, int height, BYTE charset);
  ~Font();
  Font(const Font &) = delete;
  Font &operator=(const Font &) = delete;
  HFONT Handle() const { return handle_; }

private:
  HFONT handle_;
};

class ImageList {
public:
  // Each image is 16 rows of 16 characters; each character names a colour
  // of the standard 16-colour palette (see PaletteColour) or '.' for
  // transparent. The images are `size` pixels square, each pixel taken from
  // the nearest row and column (crisp, never blurred). With an `edge`
  // colour (not CLR_NONE), every transparent design pixel beside a drawn
  // one takes that colour: an outline that keeps dark pictures legible on
  // a dark background.
  explicit ImageList(const std::vector<const char *const *> &images, int size = 16, COLORREF edge = CLR_NONE);
  ~ImageList();
  ImageList(const ImageList &) = delete;
  ImageList &operator=(const ImageList &) = delete;
  HIMAGELIST Handle() const { return handle_; }
  int Count() const;
  int Size() const { return size_; }
  // Builds the images again at another size; the handle changes.
  void Resize(int size);

  // The palette letters: 0 black, 1 maroon, 2 green, 3 olive, 4 navy,
  // 5 purple, 6 teal, 7 silver, 8 grey, 9 red, A lime, B yellow, C blue,
  // D fuchsia, E aqua, F white.
  static bool PaletteColour(char letter, COLORREF &colour);

private:
  static HIMAGELIST Build(const std::vector<const char *const *> &images, int size, COLORREF edge);
  std::vector<const char *const *> images_;
  int size_;
  COLORREF edge_;
  HIMAGELIST handle_;
};

} // namespace forms
