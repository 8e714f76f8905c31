#include "forms/Gdi.h"

#include "text/Text.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

namespace {

// GDI objects made while building an image: deleted on every path.
class Bitmap {
public:
  explicit Bitmap(HBITMAP handle) : handle_(handle) {
    if (!handle_)
      throw std::runtime_error("CreateBitmap failed");
  }
  ~Bitmap() { DeleteObject(handle_); }
  Bitmap(const Bitmap &) = delete;
  Bitmap &operator=(const Bitmap &) = delete;
  HBITMAP Handle() const { return handle_; }

private:
  HBITMAP handle_;
};

} // namespace

Font::Font(const char *face, int height, BYTE charset) : handle_(nullptr) {
  // By its real name on every code page; with the character set, a system
  // without the face still picks a font that has the characters.
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  text::AppendOwn(lf.lfFaceName, LF_FACESIZE, 0, face);
  handle_ = CreateFontIndirectW(&lf);
  if (!handle_)
    throw std::runtime_error("CreateFont failed");
}

Font::~Font() { DeleteObject(handle_); }

bool ImageList::PaletteColour(char letter, COLORREF &colour) {
  static const COLORREF palette[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  int index = letter >= '0' && letter <= '9'   ? letter - '0'
              : letter >= 'A' && letter <= 'F' ? letter - 'A' + 10
                                               : -1;
  if (index < 0)
    return false;
  colour = palette[index];
  return true;
}

ImageList::ImageList(const std::vector<const char *const *> &images, int size, COLORREF edge)
    : images_(images), size_(size), edge_(edge), handle_(Build(images, size, edge)) {}

void ImageList::Resize(int size) {
  HIMAGELIST rebuilt = Build(images_, size, edge_);
  ImageList_Destroy(handle_);
  handle_ = rebuilt;
  size_ = size;
}

namespace {

// Whether the design pixel (x, y) is transparent with a drawn pixel beside
// it (the eight around it).
bool BesideDrawn(const char *const *rows, int x, int y) {
  COLORREF unused;
  if (ImageList::PaletteColour(rows[y][x], unused))
    return false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if ((dx || dy) && nx >= 0 && nx < 16 && ny >= 0 && ny < 16 && ImageList::PaletteColour(rows[ny][nx], unused))
        return true;
    }
  return false;
}

} // namespace

HIMAGELIST ImageList::Build(const std::vector<const char *const *> &images, int size, COLORREF edge) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, static_cast<int>(images.size()), 0);
  if (!list)
    throw std::runtime_error("ImageList_Create failed");
  try {
    // Mask rows are padded to whole words; set bits are transparent, the
    // most significant bit of each byte leftmost.
    const int maskStride = (size + 15) / 16 * 2;
    std::vector<BYTE> mask(static_cast<size_t>(maskStride) * size);
    for (const char *const *rows : images) {
      // Colour as a 32-bit top-down DIB.
      BITMAPINFO bi = {};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = size;
      bi.bmiHeader.biHeight = -size;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      void *bits = nullptr;
      Bitmap colour(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
      std::fill(mask.begin(), mask.end(), 0);
      DWORD *pixels = static_cast<DWORD *>(bits);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          // The nearest of the 16 x 16 design pixels.
          const int dx = x * 16 / size, dy = y * 16 / size;
          const char letter = rows[dy][dx];
          COLORREF c = 0;
          DWORD &pixel = pixels[y * size + x];
          const bool edged = edge != CLR_NONE && BesideDrawn(rows, dx, dy);
          if (edged)
            c = edge;
          if (edged || PaletteColour(letter, c)) {
            pixel = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
          } else {
            pixel = 0;
            mask[static_cast<size_t>(y) * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          }
        }
      }
      Bitmap maskBitmap(CreateBitmap(size, size, 1, 1, mask.data()));
      if (ImageList_Add(list, colour.Handle(), maskBitmap.Handle()) < 0)
        throw std::runtime_error("ImageList_Add failed");
    }
  } catch (...) {
    ImageList_Destroy(list);
    throw;
  }
  return list;
}

ImageList::~ImageList() { ImageList_Destroy(handle_); }

int ImageList::Count() const { return ImageList_GetImageCount(handle_); }

} // namespace forms
