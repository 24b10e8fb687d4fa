/*
 * Encodes a QImage as PNG bytes. It converts the image to 32-bit RGB, then packs each row as three
 * bytes per pixel behind an Up filter byte. All rows are deflated in one zlib call, and the result
 * is wrapped after the PNG signature in IHDR, IDAT and IEND chunks. AppendWord writes each integer
 * big-endian, and AppendChunk frames each chunk with its length and a CRC over its type and data.
 */
#include "charts/chart_png.h"

#include <zlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace nocturo::charts {

namespace {

// zlib level handed to compress2 for the whole filtered image.
constexpr int kLevel = 3;
// PNG filter type byte "Up": each byte is stored less the byte directly above it.
constexpr char kFilterUp = 2;

// Most significant byte first, as PNG stores every integer: 0x0000012C appends 00 00 01 2C.
void AppendWord(QByteArray& Out, std::uint32_t Word) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.append(static_cast<char>(Word >> Shift));
}

// A chunk: its length, type and data, and the CRC of its type and data.
void AppendChunk(QByteArray& Out, std::string_view Type, const QByteArray& Data) {
  AppendWord(Out, static_cast<std::uint32_t>(Data.size()));
  // Start marks where the type begins, so the CRC covers the type and data but not the length word
  // before them.
  const qsizetype Start = Out.size();
  Out.append(Type.data(), static_cast<qsizetype>(Type.size()));
  Out.append(Data);
  const auto* Bytes = reinterpret_cast<const Bytef*>(Out.constData() + Start);
  // crc32(0, nullptr, 0) yields zlib's initial CRC value, which the second call continues from.
  AppendWord(Out, static_cast<std::uint32_t>(
                      crc32(crc32(0, nullptr, 0), Bytes, static_cast<uInt>(Out.size() - Start))));
}

}  // namespace

QByteArray EncodePng(const QImage& Picture) {
  const QImage Rgb = Picture.convertToFormat(QImage::Format_RGB32);  // as drawn, mostly
  const int Width = Rgb.width();
  // Three bytes per pixel, with alpha dropped: a 640-pixel-wide image gives 1920 bytes per row,
  // plus one filter byte in Filtered.
  const qsizetype Row = static_cast<qsizetype>(Width) * 3;
  // Each row: its filter, then each byte less the one above it (the first row's above is 0).
  QByteArray Filtered(Rgb.height() * (Row + 1), Qt::Uninitialized);
  // Above starts as zeros, so the first row's filtered bytes equal its raw bytes.
  std::vector<uchar> Above(static_cast<std::size_t>(Row), 0), Line(static_cast<std::size_t>(Row));
  for (int Y = 0; Y < Rgb.height(); ++Y) {
    const auto* Pixels = reinterpret_cast<const QRgb*>(Rgb.constScanLine(Y));
    for (int X = 0; X < Width; ++X) {
      Line[3 * X] = static_cast<uchar>(qRed(Pixels[X]));
      Line[3 * X + 1] = static_cast<uchar>(qGreen(Pixels[X]));
      Line[3 * X + 2] = static_cast<uchar>(qBlue(Pixels[X]));
    }
    char* Out = Filtered.data() + Y * (Row + 1);
    *Out++ = kFilterUp;
    // The subtraction wraps modulo 256 through the char cast: 10 below 250 stores 16, which a
    // decoder adds back to 250.
    for (qsizetype X = 0; X < Row; ++X) Out[X] = static_cast<char>(Line[X] - Above[X]);
    // After the swap, Above holds this row's raw bytes for the next row; Line is fully overwritten
    // before it is read again.
    Above.swap(Line);
  }
  // compressBound gives the worst-case output size; compress2 writes the actual length back into
  // Size.
  uLongf Size = compressBound(static_cast<uLong>(Filtered.size()));
  QByteArray Deflated(static_cast<qsizetype>(Size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(Deflated.data()), &Size,
                reinterpret_cast<const Bytef*>(Filtered.constData()),
                static_cast<uLong>(Filtered.size()), kLevel) != Z_OK)
    return {};
  // Trims the buffer to the compressed length compress2 reported.
  Deflated.resize(static_cast<qsizetype>(Size));

  QByteArray Header;
  AppendWord(Header, static_cast<std::uint32_t>(Width));
  AppendWord(Header, static_cast<std::uint32_t>(Rgb.height()));
  Header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, row filters, no interlace
  QByteArray File("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(File, "IHDR", Header);
  AppendChunk(File, "IDAT", Deflated);
  AppendChunk(File, "IEND", {});
  return File;
}

}  // namespace nocturo::charts
