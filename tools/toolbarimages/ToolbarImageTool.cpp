// ToolbarImageTool.cpp — builds the toolbar image strip and its command list from the icon table
// and the Breeze theme:
//   tessarin_toolbarimages <table.txt> <theme folder> <strip.png> <numbers.bin>
// Every image is 24 × 24 pixels on white; icons are the theme's 22-pixel drawings placed one pixel
// in, so their lines stay on whole pixels. The strip is stored with a palette of at most 256
// colours chosen by median cut, white always exact, so the same inputs give the same bytes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Cell = 24;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Ink = 0xFF232629;      // the theme's text colour
constexpr QRgb Rule = 0xFF9EA3A8;     // a softer line for the separator

struct TEntry {
  uint32_t Number = 0;
  std::string Icon;  // an icon name, or "@glyph"
  int Line = 0;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

std::vector<TEntry> ReadTable(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) Fail(fileName, "cannot be read");
  std::vector<TEntry> entries;
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = fileName + ":" + std::to_string(lineNo);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) Fail(where, "expected a number, a tab and an icon");
    const std::string number = line.substr(0, tab);
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 10)
      Fail(where, "the number is not a command number");
    const unsigned long long value = std::stoull(number);
    if (value > 0xFFFFFFFFull) Fail(where, "the number is too large");
    if (!entries.empty() && value <= entries.back().Number) Fail(where, "numbers must be strictly ascending");
    if (entries.empty() && value != 0) Fail(where, "the first image must be number 0, the fallback");
    entries.push_back({uint32_t(value), line.substr(tab + 1), lineNo});
  }
  if (entries.empty()) Fail(fileName, "holds no images");
  return entries;
}

QString FindIcon(const QString& theme, const QString& name) {
  // Actions first: the same name can stand for a different picture in another category.
  QStringList categories = QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  categories.removeAll("actions");
  categories.prepend("actions");
  for (const QString& category : categories) {
    const QString path = theme + "/" + category + "/22/" + name + ".svg";
    if (QFile::exists(path)) return path;
  }
  return {};
}

void FillRect(QImage& image, int left, int top, int width, int height, QRgb colour) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) image.setPixel(x, y, colour);
}

// A solid triangle given by its apex, pointing in one of four directions, drawn row by row so
// no smoothing enters.
void Triangle(QImage& image, int x0, int y0, int size, char direction, QRgb colour) {
  for (int step = 0; step < size; ++step)
    for (int k = -step; k <= step; ++k) {
      switch (direction) {
        case 'd': image.setPixel(x0 + k, y0 + size - 1 - step, colour); break;
        case 'u': image.setPixel(x0 + k, y0 - size + 1 + step, colour); break;
        case 'l': image.setPixel(x0 - size + 1 + step, y0 + k, colour); break;
        case 'r': image.setPixel(x0 + size - 1 - step, y0 + k, colour); break;
      }
    }
}

void DrawGlyph(QImage& cell, const std::string& glyph, const std::string& where) {
  if (glyph == "@separator") {
    // At the left of its cell: the bars show only the glyph width of it.
    FillRect(cell, 4, 3, 1, 18, Rule);
  } else if (glyph == "@rowbreak") {
    // A return arrow: down the right, along the bottom, pointing left.
    FillRect(cell, 16, 5, 2, 10, Ink);
    FillRect(cell, 9, 13, 9, 2, Ink);
    Triangle(cell, 9, 13, 4, 'l', Ink);
    Triangle(cell, 9, 14, 4, 'l', Ink);
  } else if (glyph == "@scrollleft") {
    Triangle(cell, 10, 12, 5, 'l', Ink);
  } else if (glyph == "@scrollright") {
    Triangle(cell, 13, 12, 5, 'r', Ink);
  } else if (glyph == "@scrollup") {
    Triangle(cell, 12, 10, 5, 'u', Ink);
  } else if (glyph == "@scrolldown") {
    Triangle(cell, 12, 13, 5, 'd', Ink);
  } else if (glyph == "@dropdown") {
    // Within the glyph width at the left of the cell, centred in height.
    Triangle(cell, 4, 11, 3, 'd', Ink);
  } else if (glyph == "@fallback") {
    // A no-entry sign, a red ring, holding a question mark.
    constexpr QRgb Red = 0xFFDA4453;
    for (int y = 0; y < Cell; ++y)
      for (int x = 0; x < Cell; ++x) {
        const int dx = 2 * x - 23, dy = 2 * y - 23, r2 = dx * dx + dy * dy;
        if (r2 <= 21 * 21 && r2 >= 16 * 16) cell.setPixel(x, y, Red);
      }
    static const char* const mark[] = {".####.", "##..##", "....##", "...##.", "..##..",
                                       "..##..", "......", "..##..", "..##.."};
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 6; ++x)
        if (mark[y][x] == '#') cell.setPixel(9 + x, 7 + y, Ink);
  } else {
    Fail(where, "unknown glyph " + glyph);
  }
}

QImage RenderStrip(const std::vector<TEntry>& entries, const QString& theme, const std::string& table) {
  QImage strip(Cell * int(entries.size()), Cell, QImage::Format_ARGB32);
  strip.fill(White);
  for (size_t i = 0; i < entries.size(); ++i) {
    const TEntry& e = entries[i];
    const std::string where = table + ":" + std::to_string(e.Line);
    QImage cell(Cell, Cell, QImage::Format_ARGB32);
    cell.fill(White);
    if (e.Icon[0] == '@') {
      DrawGlyph(cell, e.Icon, where);
    } else {
      const QString path = FindIcon(theme, QString::fromStdString(e.Icon));
      if (path.isEmpty()) Fail(where, "the theme has no 22-pixel icon " + e.Icon);
      QSvgRenderer renderer(path);
      if (!renderer.isValid()) Fail(where, "the icon " + e.Icon + " cannot be drawn");
      QPainter painter(&cell);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(1, 1, 22, 22));
    }
    QPainter painter(&strip);
    painter.drawImage(int(i) * Cell, 0, cell);
  }
  return strip;
}

struct TBox {
  std::vector<QRgb> Colours;  // with repeats: the weight of each colour
};

int Channel(QRgb c, int channel) { return channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c); }

// Median cut over the non-white pixels; the result starts with white.
QVector<QRgb> ChoosePalette(const QImage& strip) {
  TBox all;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb c = strip.pixel(x, y) | 0xFF000000;
      if (c != White) all.Colours.push_back(c);
    }
  std::vector<TBox> boxes;
  if (!all.Colours.empty()) boxes.push_back(std::move(all));
  while (boxes.size() < 255) {
    int best = -1, bestChannel = 0, bestRange = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].Colours.size() < 2) continue;
      for (int channel = 0; channel < 3; ++channel) {
        int low = 255, high = 0;
        for (QRgb c : boxes[b].Colours) {
          low = std::min(low, Channel(c, channel));
          high = std::max(high, Channel(c, channel));
        }
        if (high - low > bestRange) best = int(b), bestChannel = channel, bestRange = high - low;
      }
    }
    if (best < 0) break;
    std::vector<QRgb>& colours = boxes[size_t(best)].Colours;
    std::stable_sort(colours.begin(), colours.end(),
                     [&](QRgb a, QRgb b) { return Channel(a, bestChannel) < Channel(b, bestChannel); });
    // Split where the channel changes nearest the median, so no colour lands in two boxes.
    size_t middle = colours.size() / 2;
    while (middle > 0 && Channel(colours[middle - 1], bestChannel) == Channel(colours[middle], bestChannel)) --middle;
    if (middle == 0) {
      middle = colours.size() / 2;
      while (middle < colours.size() && Channel(colours[middle - 1], bestChannel) == Channel(colours[middle], bestChannel))
        ++middle;
    }
    if (middle == 0 || middle >= colours.size()) break;
    TBox upper;
    upper.Colours.assign(colours.begin() + long(middle), colours.end());
    colours.resize(middle);
    boxes.push_back(std::move(upper));
  }
  QVector<QRgb> palette{White};
  for (const TBox& box : boxes) {
    long long r = 0, g = 0, b = 0;
    for (QRgb c : box.Colours) r += qRed(c), g += qGreen(c), b += qBlue(c);
    const long long n = (long long)box.Colours.size();
    palette.push_back(qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
  }
  return palette;
}

QImage ToPalette(const QImage& strip, const QVector<QRgb>& palette) {
  QImage result(strip.size(), QImage::Format_Indexed8);
  result.setColorTable(palette);
  std::map<QRgb, int> nearest;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb c = strip.pixel(x, y) | 0xFF000000;
      auto it = nearest.find(c);
      if (it == nearest.end()) {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < palette.size(); ++i) {
          const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]), db = qBlue(c) - qBlue(palette[i]);
          const int d = dr * dr + dg * dg + db * db;
          if (d < bestDistance) best = i, bestDistance = d;
        }
        it = nearest.emplace(c, best).first;
      }
      result.setPixel(x, y, uint(it->second));
    }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <table.txt> <theme folder> <strip.png> <numbers.bin>\n", argv[0]);
    return 2;
  }
  const std::string table = argv[1];
  const QString theme = QString::fromLocal8Bit(argv[2]);
  if (!QDir(theme).exists()) Fail(argv[2], "the icon theme is not installed (Debian package breeze-icon-theme)");
  const std::vector<TEntry> entries = ReadTable(table);
  const QImage strip = RenderStrip(entries, theme, table);
  const QImage stored = ToPalette(strip, ChoosePalette(strip));

  QDir().mkpath(QFileInfo(QString::fromLocal8Bit(argv[3])).absolutePath());
  QDir().mkpath(QFileInfo(QString::fromLocal8Bit(argv[4])).absolutePath());
  QImageWriter writer(QString::fromLocal8Bit(argv[3]), "png");
  if (!writer.write(stored)) Fail(argv[3], "cannot be written: " + writer.errorString().toStdString());
  std::ofstream numbers(argv[4], std::ios::binary | std::ios::trunc);
  for (const TEntry& e : entries) {
    const char bytes[4] = {char(e.Number & 0xFF), char(e.Number >> 8 & 0xFF), char(e.Number >> 16 & 0xFF),
                           char(e.Number >> 24 & 0xFF)};
    numbers.write(bytes, 4);
  }
  if (!numbers.flush()) Fail(argv[4], "cannot be written");
  return 0;
}
