/*
 * Builds a complete GIF in memory and then writes it to disk in one go. GifSchreiber::schreiben
 * lays down the header and the palette, turns each pixel into a palette number with index, packs
 * the numbers with lzw and cuts the result into blocks. index and the palette loop are the two
 * directions of one formula, so both must use the same level counts and the same place for the
 * grey. lzw hands its codes to a Bitstrom, which joins codes of varying width into bytes.
 */
#include "demo/bilder/GifSchreiber.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <vector>

namespace zyklora::demo {

namespace {

// 6 levels of red, 7 of green, 6 of blue.
constexpr int R = 6, G = 7, B = 6;

// Adding 127 rounds to the nearest level, from 0 to stufen - 1: a value of 192 with 6 levels is
// 1087 / 255 = 4.
int stufe(int wert, int stufen) {
    return (wert * (stufen - 1) + 127) / 255;
}

// The panel's light grey has an entry of its own, so that pictures sit on the keys' grey.
constexpr int Hellgrau = R * G * B;

// Without the first test, 0xC0 grey would fall on levels 4, 5 and 4, which the palette shows as
// 204, 212, 204: a green tinge.
uint8_t index(QRgb farbe) {
    if (qRed(farbe) == 0xC0 && qGreen(farbe) == 0xC0 && qBlue(farbe) == 0xC0) return Hellgrau;
    return static_cast<uint8_t>(stufe(qRed(farbe), R) * G * B + stufe(qGreen(farbe), G) * B +
                                stufe(qBlue(farbe), B));
}

// Codes are packed lowest bit first. Code 256 in 9 bits gives the byte 0x00 and leaves a 1; code 5
// in 9 bits then gives 0x0B. At most 7 bits stay behind and a code has at most 12, so 32 bits are
// enough.
class Bitstrom {
  public:
    void code(uint32_t wert, int bits) {
        puffer_ |= wert << anzahl_;
        anzahl_ += bits;
        while (anzahl_ >= 8) {
            bytes.push_back(static_cast<uint8_t>(puffer_ & 0xFF));
            puffer_ >>= 8;
            anzahl_ -= 8;
        }
    }
    void ende() {
        if (anzahl_ > 0) bytes.push_back(static_cast<uint8_t>(puffer_ & 0xFF));
        puffer_ = 0;
        anzahl_ = 0;
    }
    std::vector<uint8_t> bytes;

  private:
    uint32_t puffer_ = 0;
    int anzahl_ = 0;
};

std::vector<uint8_t> lzw(const std::vector<uint8_t>& pixel) {
    constexpr int MinCode = 8;
    constexpr uint32_t Loeschen = 1u << MinCode, Ende = Loeschen + 1;
    // The code tree: for each code, the code that follows it with each next byte.
    std::vector<std::array<uint16_t, 256>> baum(4096);
    auto leeren = [&] {
        for (auto& knoten : baum) knoten.fill(0);
    };
    leeren();
    Bitstrom aus;
    int bits = MinCode + 1;
    uint32_t hoechster = Ende;
    aus.code(Loeschen, bits);
    uint32_t aktuell = pixel.empty() ? 0 : pixel[0];
    for (std::size_t i = 1; i < pixel.size(); ++i) {
        const uint8_t naechster = pixel[i];
        // 0 can mean "no entry" because new codes start at 258. The pixels 5 5 5 5 come out as
        // 256, 5, 258, 5, 257.
        if (baum[aktuell][naechster] != 0) {
            aktuell = baum[aktuell][naechster];
            continue;
        }
        aus.code(aktuell, bits);
        ++hoechster;
        baum[aktuell][naechster] = static_cast<uint16_t>(hoechster);
        // Code 512 is the first that needs 10 bits, so the width grows as soon as it exists, since
        // the next code written may be that one.
        if (hoechster >= (1u << bits)) ++bits;
        // GIF codes end at 12 bits. The clear code still goes out in the old width; only after it
        // do tree, width and numbering start again.
        if (hoechster == 4095) {
            aus.code(Loeschen, bits);
            leeren();
            bits = MinCode + 1;
            hoechster = Ende;
        }
        aktuell = naechster;
    }
    aus.code(aktuell, bits);
    aus.code(Ende, bits);
    aus.ende();
    return aus.bytes;
}

void wort(QByteArray& b, uint16_t w) {
    b.append(static_cast<char>(w & 0xFF));
    b.append(static_cast<char>(w >> 8));
}

}  // namespace

bool GifSchreiber::schreiben(const QImage& bild, const QString& datei) {
    const QImage rgb = bild.convertToFormat(QImage::Format_RGB32);
    QByteArray gif("GIF89a");
    wort(gif, static_cast<uint16_t>(rgb.width()));
    wort(gif, static_cast<uint16_t>(rgb.height()));
    gif.append(static_cast<char>(0xF7));  // global palette of 256 entries
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < 256; ++i) {
        // Undoes index: entry 100 is levels 2, 2, 4, as 2 * 42 + 2 * 6 + 4 = 100, and gets the
        // colour 102, 85, 204. Entries after the grey only fill the table and are black.
        const int r = i / (G * B), g = (i / B) % G, b = i % B;
        const bool gueltig = i < R * G * B;
        if (i == Hellgrau) {
            gif.append(QByteArray(3, static_cast<char>(0xC0)));
            continue;
        }
        gif.append(static_cast<char>(gueltig ? r * 255 / (R - 1) : 0));
        gif.append(static_cast<char>(gueltig ? g * 255 / (G - 1) : 0));
        gif.append(static_cast<char>(gueltig ? b * 255 / (B - 1) : 0));
    }
    gif.append(',');
    wort(gif, 0);
    wort(gif, 0);
    wort(gif, static_cast<uint16_t>(rgb.width()));
    wort(gif, static_cast<uint16_t>(rgb.height()));
    gif.append('\0');
    std::vector<uint8_t> pixel;
    pixel.reserve(static_cast<std::size_t>(rgb.width() * rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* zeile = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) pixel.push_back(index(zeile[x]));
    }
    // Must equal MinCode in lzw, as a reader derives the clear code and the first width from it.
    gif.append(static_cast<char>(8));
    const std::vector<uint8_t> daten = lzw(pixel);
    // A block's length is one byte, so it holds at most 255 bytes; the zero after the loop ends
    // the chain.
    for (std::size_t i = 0; i < daten.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, daten.size() - i);
        gif.append(static_cast<char>(n));
        gif.append(reinterpret_cast<const char*>(daten.data() + i), static_cast<qsizetype>(n));
    }
    gif.append('\0');
    gif.append(';');
    QFile f(datei);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(gif) == gif.size();
}

}  // namespace zyklora::demo
