// Writes the pictures of core/resources/pictures/: the object icon strip,
// the user picture strip, the folder picture strip, the options tree strip,
// the banners and the button and window icons. Some are drawn here with
// QPainter, the others are copied from the Tango icon theme (public domain),
// which is needed only while this program runs:
//
//   make_pictures /usr/share/icons/Tango core/resources/pictures
//
// The output PNGs are committed; the build never runs this program.
// core/resources/PICTURES.md records where every picture comes from.
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

// Root folder of the Tango theme, taken from the first command-line argument. Tango() builds every
// source path under it, so it must be set before any picture is made.
QString gTango;  // the theme's root folder
// Progress log on standard output; Save adds one line per written file.
QTextStream gLog(stdout);

// Reports on standard error and exits with status 1 at once. A missing source, an unwritable file
// or a failed strip check therefore stops the run before main writes PICTURES.md, which comes
// last.
[[noreturn]] void Fail(const QString& message) {
  std::fprintf(stderr, "make_pictures: %s\n", qPrintable(message));
  std::exit(1);
}

// ---- Tango palette -------------------------------------------------------

struct Shades {
  // Three tones of one palette colour. The drawings mostly fill with a light-to-mid vertical
  // gradient and outline with dark.
  QColor light, mid, dark;
};
const Shades kButter{"#fce94f", "#edd400", "#c4a000"};
const Shades kOrange{"#fcaf3e", "#f57900", "#ce5c00"};
const Shades kChocolate{"#e9b96e", "#c17d11", "#8f5902"};
const Shades kChameleon{"#8ae234", "#73d216", "#4e9a06"};
const Shades kSkyBlue{"#729fcf", "#3465a4", "#204a87"};
const Shades kPlum{"#ad7fa8", "#75507b", "#5c3566"};
const Shades kScarlet{"#ef2929", "#cc0000", "#a40000"};
const Shades kAluminium{"#eeeeec", "#d3d7cf", "#888a85"};
const Shades kSlate{"#888a85", "#555753", "#2e3436"};
const Shades kTeal{"#5fd3bc", "#16a085", "#0b6b58"};
const Shades kGold{"#fff1a8", "#e8b923", "#8a6a00"};
const Shades kSilver{"#e4e6e1", "#a0a39c", "#3c3f3a"};
const QColor kOutline("#2e3436");

// ---- Drawing helpers (a 16 by 16 unit canvas, scaled to the image) -------

using Drawing = std::function<void(QPainter&)>;

// Renders a drawing made in 16 by 16 units at any pixel size. The painter is scaled by size/16, so
// at size 32 the unit point (8, 8) lands on pixel (16, 16). The image starts transparent because
// QImage leaves its pixels uninitialised. The result is converted to plain ARGB32 like every other
// picture here, which CheckDistinct relies on when it hashes raw bytes.
QImage Draw(int size, const Drawing& drawing) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(size / 16.0, size / 16.0);
  drawing(p);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A gradient that varies only with y, from colour a at top to b at bottom, in the painter's unit
// coordinates.
QLinearGradient Vertical(double top, double bottom, const QColor& a, const QColor& b) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  return g;
}

// Fills path with brush and strokes it with pen at the given width. An invalid pen colour, as
// QColor() gives, means no outline at all. Round caps and joins keep thin strokes from spiking at
// corners.
void Fill(QPainter& p, const QPainterPath& path, const QBrush& brush, const QColor& pen, double width = 1.0) {
  p.setBrush(brush);
  p.setPen(pen.isValid() ? QPen(pen, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
  p.drawPath(path);
}

QPainterPath RoundRect(double x, double y, double w, double h, double r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

QPainterPath Ellipse(double cx, double cy, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(QPointF(cx, cy), rx, ry);
  return path;
}

// closeSubpath joins the last point back to the first, so callers list each corner only once.
QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

// Draws text centred in box, in bold by default, using DejaVu Sans. The pixel size is rounded, so
// 8.5 becomes 9 and 11 stays 11. Hinting is off so the glyph outline scales with the painter like
// the rest of the drawing.
void Text(QPainter& p, const QRectF& box, const QString& text, double pixelSize, const QColor& colour,
          bool bold = true) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(qRound(pixelSize));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

// ---- Drawn pictures ------------------------------------------------------

void KeyShape(QPainter& p, const Shades& s) {
  // The key is a round bow at (4.5, 8) with a shaft to x 14.5 and two teeth. simplified() merges
  // the overlapping shapes into one outline so the stroke draws no inner seams. The hole is cut
  // after that, so it stays open.
  QPainterPath key = Ellipse(4.5, 8, 3.5, 3.5);
  key.addRect(7, 6.5, 7.5, 3);
  key.addRect(10.5, 9, 1.5, 2.5);
  key.addRect(13, 9, 1.5, 3.5);
  key = key.simplified().subtracted(Ellipse(3.7, 8, 1.2, 1.2));
  Fill(p, key, Vertical(4, 12, s.light, s.mid), s.dark);
}

void Padlock(QPainter& p, bool open) {
  // Open: the shackle stands up out of the body's right side.
  const double bodyLeft = open ? 1.5 : 2.5, bodyWidth = open ? 10 : 11;
  const double legLeft = open ? 8.5 : 4.5, span = open ? 6 : 7;
  QPainterPath shackle;
  shackle.moveTo(legLeft, 8);
  shackle.lineTo(legLeft, 1.5 + span / 2);
  // arcTo starts at the left side (180 degrees) and sweeps -180, which traces the top half of the
  // circle over to the right leg.
  shackle.arcTo(QRectF(legLeft, 1.5, span, span), 180, -180);
  shackle.lineTo(legLeft + span, open ? 2 + span / 2 : 8);
  p.setBrush(Qt::NoBrush);
  // The shackle is stroked twice along the same path, first thick and dark, then thin and silver,
  // so it reads as a silver bar with a dark rim. The body is painted after it to hide the lower
  // ends of the legs.
  p.setPen(QPen(kSlate.dark, 2.4, Qt::SolidLine, Qt::FlatCap));
  p.drawPath(shackle);
  p.setPen(QPen(kSilver.mid, 1.0, Qt::SolidLine, Qt::FlatCap));
  p.drawPath(shackle);
  Fill(p, RoundRect(bodyLeft, 7.5, bodyWidth, 7, 1.2), Vertical(7.5, 14.5, kGold.light, kGold.mid),
       kGold.dark);
  // The keyhole is centred on the body, wherever the open or closed state placed it.
  const double middle = bodyLeft + bodyWidth / 2;
  QPainterPath hole = Ellipse(middle, 10.2, 1.2, 1.2);
  hole.addRect(middle - 0.5, 10.5, 1, 2.3);
  Fill(p, hole.simplified(), kSlate.dark, QColor());
}

void Note(QPainter& p, const Shades& s) {
  Fill(p, Polygon({{1.5, 1.5}, {14.5, 1.5}, {14.5, 10.5}, {10.5, 14.5}, {1.5, 14.5}}),
       Vertical(1.5, 14.5, s.light, s.mid), s.dark);
  // The folded lower right corner is a separate, slightly lighter triangle over the cut corner of
  // the page polygon.
  Fill(p, Polygon({{10.5, 14.5}, {10.5, 10.5}, {14.5, 10.5}}), s.dark.lighter(115), s.dark);
  p.setPen(QPen(s.dark, 1));
  p.drawLine(QPointF(4, 5), QPointF(12, 5));
  p.drawLine(QPointF(4, 7.5), QPointF(12, 7.5));
  p.drawLine(QPointF(4, 10), QPointF(8.5, 10));
}

void Card(QPainter& p, const Shades& s) {
  Fill(p, RoundRect(0.5, 2.5, 15, 11, 1.5), Vertical(2.5, 13.5, s.light, s.mid), s.dark);
  Fill(p, RoundRect(2.5, 5, 3.5, 2.8, 0.6), Vertical(5, 8, kGold.light, kGold.mid), kGold.dark, 0.7);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  // Four groups of number blocks 2.9 units apart, at x 2.5, 5.4, 8.3 and 11.2. The last ends at
  // 13.4, inside the card's right edge at 15.5.
  for (int group = 0; group < 4; ++group) p.drawRect(QRectF(2.5 + group * 2.9, 9.5, 2.2, 1.1));
  p.drawRect(QRectF(10.5, 5.2, 3, 1));
}

void Bank(QPainter& p) {
  Fill(p, Polygon({{1, 5.5}, {8, 1.5}, {15, 5.5}}), Vertical(1.5, 5.5, kSkyBlue.light, kSkyBlue.mid),
       kSkyBlue.dark);
  Fill(p, RoundRect(2, 5.5, 12, 1.8, 0.3), kAluminium.light, kSlate.mid);
  // Four columns between the beam and the base, at x 3, 6, 9 and 12.
  for (double x : {3.0, 6.0, 9.0, 12.0})
    Fill(p, RoundRect(x, 7.3, 1.2, 5, 0.2), kAluminium.light, kSlate.mid, 0.8);
  Fill(p, RoundRect(1.5, 12.5, 13, 2, 0.3), Vertical(12.5, 14.5, kAluminium.light, kAluminium.mid),
       kSlate.mid);
}

void Phone(QPainter& p) {
  Fill(p, RoundRect(4, 0.5, 8, 15, 1.6), Vertical(0.5, 15.5, kSlate.mid, kSlate.dark), kOutline);
  Fill(p, RoundRect(5.2, 2.2, 5.6, 5.3, 0.4), Vertical(2, 7.5, QColor("#c6e2ff"), kSkyBlue.light), QColor());
  p.setPen(Qt::NoPen);
  p.setBrush(kAluminium.light);
  // A 3 by 3 keypad on a 1.9-unit pitch, starting at y 8.8, below the screen that ends at 7.5.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) p.drawRect(QRectF(5.4 + col * 1.9, 8.8 + row * 1.9, 1.3, 1.2));
}

// Head and shoulders in the 16-unit box, placed by cx and top and scaled about them; at scale 1
// the figure spans top to top + 14.5 and is 12 units wide. Long hair is painted first, so the face
// and shoulders cover all but its edges. The cap of hair is painted last, over the face.
void PersonBust(QPainter& p, double cx, double top, double scale, const QColor& shirt, const QColor& hair,
                bool longHair) {
  const QColor skin("#fcd9b6"), skinEdge("#b88a5a");
  if (longHair)
    Fill(p, RoundRect(cx - 3.6 * scale, top + 0.4 * scale, 7.2 * scale, 8 * scale, 3 * scale), hair,
         hair.darker(140), 0.8);
  QPainterPath body;
  // The shoulders are a half dome: one cubic from the left foot up and over to the right foot,
  // closed by the straight bottom edge.
  body.moveTo(cx - 6 * scale, top + 14.5 * scale);
  body.cubicTo(cx - 6 * scale, top + 8.5 * scale, cx + 6 * scale, top + 8.5 * scale, cx + 6 * scale,
               top + 14.5 * scale);
  body.closeSubpath();
  Fill(p, body, Vertical(top + 8.5 * scale, top + 14.5 * scale, shirt.lighter(125), shirt), shirt.darker(160),
       0.9);
  Fill(p, Ellipse(cx, top + 4.5 * scale, 3 * scale, 3.3 * scale), skin, skinEdge, 0.9);
  QPainterPath cap;
  cap.moveTo(cx - 3.1 * scale, top + 4.2 * scale);
  cap.cubicTo(cx - 3.1 * scale, top + 0.2 * scale, cx + 3.1 * scale, top + 0.2 * scale, cx + 3.1 * scale,
              top + 4.2 * scale);
  // The second cubic returns along a lower, shallower curve, so the cap is a crescent that leaves
  // the face below the fringe showing.
  cap.cubicTo(cx + 1 * scale, top + 2.6 * scale, cx - 1 * scale, top + 2.6 * scale, cx - 3.1 * scale,
              top + 4.2 * scale);
  Fill(p, cap, hair, hair.darker(140), 0.6);
}

void Contact(QPainter& p) {
  Fill(p, RoundRect(0.5, 2.5, 15, 11, 1.2), Vertical(2.5, 13.5, QColor("#ffffff"), kAluminium.mid),
       kSlate.mid);
  // The bust is clipped to the card's rounded outline. save and restore keep that clip from
  // cutting the text lines drawn afterwards.
  p.save();
  p.setClipPath(RoundRect(0.5, 2.5, 15, 11, 1.2));
  // At scale 0.62 the bust spans x 1.08 to 8.52 and y 4 to about 13, leaving the card's right half
  // free for the lines.
  PersonBust(p, 4.8, 4, 0.62, kSkyBlue.mid, kChocolate.dark, false);
  p.restore();
  p.setPen(QPen(kSlate.mid, 1));
  p.drawLine(QPointF(9, 5.5), QPointF(13.5, 5.5));
  p.drawLine(QPointF(9, 8), QPointF(13.5, 8));
  p.drawLine(QPointF(9, 10.5), QPointF(12, 10.5));
}

void Envelope(QPainter& p, const QRectF& r) {
  QPainterPath box;
  box.addRect(r);
  Fill(p, box, Vertical(r.top(), r.bottom(), QColor("#ffffff"), kAluminium.mid), kSlate.mid);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kSlate.mid, 0.9));
  QPainterPath flap;
  flap.moveTo(r.topLeft());
  // The flap is a V from the top corners down to 60% of the height at the middle.
  flap.lineTo(r.center().x(), r.top() + r.height() * 0.6);
  flap.lineTo(r.topRight());
  p.drawPath(flap);
}

void MailAccount(QPainter& p) {
  // The envelope sits in the upper left so the @ can overlap its lower right corner.
  Envelope(p, QRectF(0.5, 1.5, 12.5, 9));
  // A large "@" with a white rim, so that it reads at 16 pixels.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  QPainterPath at;
  at.addText(QPointF(5.2, 14.6), font, QStringLiteral("@"));
  p.setBrush(Qt::NoBrush);
  // The glyph outline is stroked 2.2 wide in white first and then filled dark over it. That leaves
  // about 1.1 units of white rim around the @ where it crosses the envelope.
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(at);
  Fill(p, at, kSkyBlue.dark, QColor());
}

void WebForm(QPainter& p) {
  Fill(p, RoundRect(0.5, 1.5, 15, 13, 1), QColor("#ffffff"), kSlate.mid);
  Fill(p, RoundRect(0.5, 1.5, 15, 3, 1), Vertical(1.5, 4.5, kSkyBlue.light, kSkyBlue.mid), kSkyBlue.dark);
  Fill(p, RoundRect(2.5, 6, 11, 2, 0.3), QColor("#ffffff"), kSlate.mid, 0.8);
  Fill(p, RoundRect(2.5, 9, 11, 2, 0.3), QColor("#ffffff"), kSlate.mid, 0.8);
  Fill(p, RoundRect(8.5, 12, 5, 1.8, 0.4), Vertical(12, 14, kChameleon.light, kChameleon.mid),
       kChameleon.dark, 0.8);
  p.setPen(QPen(kSlate.dark, 0.8));
  p.drawLine(QPointF(3.5, 7), QPointF(6, 7));
  p.drawLine(QPointF(3.5, 10), QPointF(5, 10));
}

void Arrow(QPainter& p, double x, double y, bool up, const Shades& s) {
  // d sets the direction: -1 points the arrow up, +1 down. For the up arrow at (11.2, 9.5), the
  // tip is at y 6.5 and the head's base runs 2.5 to each side along y 9.5. The stem, 2 wide, ends
  // at y 12.
  const double d = up ? -1 : 1;
  Fill(p,
       Polygon({{x, y + d * 3},
                {x + 2.5, y},
                {x + 1, y},
                {x + 1, y - d * 2.5},
                {x - 1, y - d * 2.5},
                {x - 1, y},
                {x - 2.5, y}}),
       s.mid, s.dark, 0.8);
}

void Tile(QPainter& p, const Shades& s, const QString& text) {
  // A rounded square with the text centred in white at 11 units, nudged 0.3 down.
  Fill(p, RoundRect(0.5, 0.5, 15, 15, 3), Vertical(0.5, 15.5, s.light, s.mid), s.dark);
  Text(p, QRectF(0, 0.3, 16, 16), text, 11, Qt::white);
}

void Coin(QPainter& p, const QString& sign) {
  // The inner ring is only stroked (Qt::NoBrush), so the outer gradient shows through it. The
  // sign's size of 8.5 rounds to a 9-unit font in Text.
  Fill(p, Ellipse(8, 8, 7, 7), Vertical(1, 15, kGold.light, kGold.mid), kGold.dark);
  Fill(p, Ellipse(8, 8, 5.2, 5.2), Qt::NoBrush, kGold.dark.lighter(130), 0.7);
  Text(p, QRectF(0, 0.2, 16, 16), sign, 8.5, kGold.dark);
}

void Flag(QPainter& p, const Shades& s) {
  p.setPen(QPen(kSlate.dark, 1.3, Qt::SolidLine, Qt::RoundCap));
  // The pole is drawn first. The cloth's wavy top and bottom edges are two cubics, joined by a
  // straight right edge and the closing left edge.
  p.drawLine(QPointF(3, 1.5), QPointF(3, 15));
  QPainterPath cloth;
  cloth.moveTo(3.6, 2);
  cloth.cubicTo(7, 0.5, 10, 3.5, 14.5, 2);
  cloth.lineTo(14.5, 9);
  cloth.cubicTo(10, 10.5, 7, 7.5, 3.6, 9);
  cloth.closeSubpath();
  Fill(p, cloth, Vertical(2, 9, s.light, s.mid), s.dark);
}

// Ten points 36 degrees apart, starting straight up at -90 degrees and alternating outer and inner
// radius, so the even indexes are the five tips. The first point starts the path and the rest join
// it.
QPainterPath StarPath(double cx, double cy, double outer, double inner) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? outer : inner;
    const QPointF point(cx + r * std::cos(angle), cy + r * std::sin(angle));
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  return path;
}

void Safe(QPainter& p) {
  Fill(p, RoundRect(1.5, 1.5, 13, 12, 1), Vertical(1.5, 13.5, kAluminium.mid, kSlate.light), kSlate.dark);
  Fill(p, RoundRect(3, 3, 10, 9, 0.5), Vertical(3, 12, kAluminium.light, kAluminium.mid), kSlate.mid, 0.8);
  Fill(p, Ellipse(8, 7.5, 2.6, 2.6), Vertical(5, 10, kSlate.light, kSlate.mid), kSlate.dark, 0.8);
  p.setPen(QPen(kAluminium.light, 0.8));
  // A light tick on the dial, from its top edge to its centre.
  p.drawLine(QPointF(8, 5.6), QPointF(8, 7.5));
  Fill(p, RoundRect(3, 13.5, 2, 1.8, 0.3), kSlate.dark, QColor());
  Fill(p, RoundRect(11, 13.5, 2, 1.8, 0.3), kSlate.dark, QColor());
}

void Shield(QPainter& p) {
  QPainterPath shield;
  // The outline is four cubics: from the top point round the right shoulder, down to the tip at
  // (8, 15.2), and back up the mirrored left side.
  shield.moveTo(8, 0.8);
  shield.cubicTo(10.5, 2.3, 12.5, 2.5, 14.2, 2.5);
  shield.cubicTo(14.2, 9, 12, 12.8, 8, 15.2);
  shield.cubicTo(4, 12.8, 1.8, 9, 1.8, 2.5);
  shield.cubicTo(3.5, 2.5, 5.5, 2.3, 8, 0.8);
  Fill(p, shield, Vertical(1, 15, kSkyBlue.light, kSkyBlue.dark), kSkyBlue.dark);
  QPainterPath tick;
  tick.moveTo(4.8, 7.8);
  tick.lineTo(7.2, 10.3);
  tick.lineTo(11.4, 5.2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
}

void IdCard(QPainter& p) {
  Fill(p, RoundRect(0.5, 2.5, 15, 11, 1.2), QColor("#ffffff"), kSlate.mid);
  Fill(p, RoundRect(0.5, 2.5, 15, 2.8, 1.2), kScarlet.mid, kScarlet.dark, 0.8);
  Fill(p, RoundRect(2, 6.5, 4.5, 5.5, 0.4), Vertical(6.5, 12, kSkyBlue.light, kSkyBlue.mid), kSkyBlue.dark,
       0.7);
  Fill(p, Ellipse(4.25, 8.5, 1.2, 1.3), QColor("#fcd9b6"), QColor());
  p.setPen(QPen(kSlate.mid, 1));
  p.drawLine(QPointF(8, 7.5), QPointF(13.5, 7.5));
  p.drawLine(QPointF(8, 10), QPointF(12.5, 10));
}

void Passport(QPainter& p) {
  Fill(p, RoundRect(2.5, 0.5, 11, 15, 1.2), Vertical(0.5, 15.5, QColor("#a33a3a"), QColor("#6e1d1d")),
       QColor("#4a1010"));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGold.mid, 0.9));
  // A globe sign in gold lines: a circle, its equator and a narrow ellipse as the meridian.
  p.drawEllipse(QPointF(8, 6.5), 3, 3);
  p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
  p.drawEllipse(QPointF(8, 6.5), 1.3, 3);
  p.drawLine(QPointF(5.5, 12), QPointF(10.5, 12));
}

void Wallet(QPainter& p) {
  Fill(p, RoundRect(0.5, 3.5, 15, 11, 1.5), Vertical(3.5, 14.5, kChocolate.light, kChocolate.mid),
       kChocolate.dark);
  Fill(p, RoundRect(8.5, 6.5, 7, 5, 1.2), Vertical(6.5, 11.5, kChocolate.mid, kChocolate.dark),
       kChocolate.dark);
  Fill(p, Ellipse(11.5, 9, 1.2, 1.2), kGold.mid, kGold.dark, 0.6);
  p.setPen(QPen(kChocolate.dark, 0.8, Qt::DashLine));
  p.drawLine(QPointF(2, 5), QPointF(14, 5));
}

void SimCard(QPainter& p) {
  Fill(p, Polygon({{3.5, 0.5}, {10, 0.5}, {13.5, 4}, {13.5, 15.5}, {3.5, 15.5}}),
       Vertical(0.5, 15.5, kSkyBlue.light, kSkyBlue.mid), kSkyBlue.dark);
  Fill(p, RoundRect(5.5, 6.5, 6, 6.5, 0.8), Vertical(6.5, 13, kGold.light, kGold.mid), kGold.dark, 0.8);
  p.setPen(QPen(kGold.dark, 0.6));
  // The gold contact is split into four by one vertical and one horizontal line through its
  // middle; 9.75 is halfway down 6.5..13.
  p.drawLine(QPointF(8.5, 6.5), QPointF(8.5, 13));
  p.drawLine(QPointF(5.5, 9.75), QPointF(11.5, 9.75));
}

void PinPad(QPainter& p) {
  Fill(p, RoundRect(1.5, 0.5, 13, 15, 1.5), Vertical(0.5, 15.5, kSlate.light, kSlate.mid), kSlate.dark);
  // A 4 by 3 key grid on a 3.4-unit pitch. On the bottom row the left key is red, the right key
  // green, and the middle key grey like the rest.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col)
      Fill(p, RoundRect(3.2 + col * 3.4, 2 + row * 3.4, 2.6, 2.5, 0.5),
           row == 3 && col != 1 ? QBrush(col == 0 ? kScarlet.mid : kChameleon.mid) : QBrush(kAluminium.light),
           QColor());
}

void Wifi(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    // Radii 3.5, 6.7 and 9.9 about the point (8, 14). Each arc starts at 45 degrees and spans 90,
    // the upper quarter. drawArc takes angles in sixteenths of a degree, hence the factor 16.
    const double r = 3.5 + i * 3.2;
    p.setPen(QPen(kSkyBlue.dark, 1.9, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(8 - r, 14 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
  }
  Fill(p, Ellipse(8, 13.2, 1.6, 1.6), kSkyBlue.dark, QColor());
}

void Database(QPainter& p, const Shades& s) {
  QPainterPath body;
  body.moveTo(2, 3.5);
  body.lineTo(2, 12.5);
  // The body's lower edge is the bottom half of an ellipse, from 180 degrees sweeping 180. It ends
  // at the right side at (14, 12.5), ready for the line back up.
  body.arcTo(QRectF(2, 10.5, 12, 4), 180, 180);
  body.lineTo(14, 3.5);
  body.closeSubpath();
  // A horizontal gradient with its light tone at 40% of the width gives the cylinder a rounded
  // highlight left of centre.
  QLinearGradient g(2, 0, 14, 0);
  g.setColorAt(0, s.mid);
  g.setColorAt(0.4, s.light);
  g.setColorAt(1, s.dark);
  Fill(p, body, g, s.dark);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(s.dark, 0.8));
  // Two bands, each the lower half of an ellipse centred at y 7.5 and 10.5, with angles in
  // sixteenths of a degree.
  p.drawArc(QRectF(2, 5.5, 12, 4), 180 * 16, 180 * 16);
  p.drawArc(QRectF(2, 8.5, 12, 4), 180 * 16, 180 * 16);
  // The top ellipse, centred on the body's top edge at y 3.5, is painted last so it covers that
  // straight edge.
  Fill(p, Ellipse(8, 3.5, 6, 2), s.light.lighter(115), s.dark);
}

void Cloud(QPainter& p) {
  QPainterPath base;
  // The rectangle fills the gap under the three bulges, giving the cloud a flat bottom at y 13.3.
  base.addRect(4.5, 9.5, 8, 3.8);
  const QPainterPath cloud = Ellipse(5, 9.5, 3.8, 3.5)
                                 .united(Ellipse(9.3, 7, 4.3, 4.3))
                                 .united(Ellipse(12, 10.5, 3.3, 2.8))
                                 .united(base);
  Fill(p, cloud, Vertical(3, 13.5, QColor("#ffffff"), kSkyBlue.light), kSkyBlue.dark);
}

void Globe(QPainter& p) {
  // The radial gradient is centred at (6, 5.5), up and left of the globe's centre, so the light
  // seems to come from there.
  QRadialGradient g(QPointF(6, 5.5), 9);
  g.setColorAt(0, kSkyBlue.light.lighter(120));
  g.setColorAt(1, kSkyBlue.dark);
  Fill(p, Ellipse(8, 8, 7, 7), g, kSkyBlue.dark.darker(120));
  Fill(p, Polygon({{4, 4}, {7.5, 3}, {8, 6}, {6, 8.5}, {6.5, 11.5}, {4.5, 10}, {3, 7}}), kChameleon.mid,
       QColor());
  Fill(p, Polygon({{10, 8}, {13, 7.5}, {13.5, 10}, {11, 13}, {10, 11}}), kChameleon.mid, QColor());
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 150), 0.7));
  p.drawEllipse(QPointF(8, 8), 3, 7);
  p.drawLine(QPointF(1, 8), QPointF(15, 8));
}

void Star(QPainter& p) {
  Fill(p, StarPath(8, 8.5, 7.5, 3.2), Vertical(1, 15, kButter.light, kOrange.mid), kOrange.dark);
}

void Briefcase(QPainter& p) {
  // The handle is only outlined (Qt::NoBrush) and is painted before the case, so the case covers
  // its lower part.
  Fill(p, RoundRect(5.5, 1.5, 5, 3.5, 1), Qt::NoBrush, kChocolate.dark, 1.4);
  Fill(p, RoundRect(0.5, 4, 15, 10.5, 1.5), Vertical(4, 14.5, kChocolate.light, kChocolate.mid),
       kChocolate.dark);
  p.setPen(QPen(kChocolate.dark, 0.8));
  p.drawLine(QPointF(0.8, 8.5), QPointF(15.2, 8.5));
  Fill(p, RoundRect(6.8, 7.5, 2.4, 2.2, 0.4), kGold.mid, kGold.dark, 0.6);
}

// ---- Tango sources ---------------------------------------------------------

QImage Tango(const QString& name, int size = 16) {
  // The path is <root>/<size>x<size>/<name>.png, with %2 filling both sizes. For example, size 16
  // and actions/go-home give <root>/16x16/actions/go-home.png. A file that doesn't load ends the
  // run through Fail.
  const QString path = QStringLiteral("%1/%2x%2/%3.png").arg(gTango).arg(size).arg(name);
  QImage image(path);
  if (image.isNull()) Fail(QStringLiteral("missing %1").arg(path));
  // A file of another size is stretched to size by size with smooth filtering.
  if (image.size() != QSize(size, size))
    image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A picture laid over the lower right corner of another; the emblem is
// made at its final size, since downscaling at paint time loses its colours.
using Emblem = std::function<QImage(int side)>;

QImage WithEmblem(const QImage& base, const Emblem& emblem, double scale) {
  // The base is converted to premultiplied form for painting, then back to ARGB32 at the end, the
  // format every picture here is returned in.
  QImage out = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  // The emblem's side is scale times the base width, rounded. A base of 16 at 0.62 gives 9.92, so
  // 10, drawn at (6, 6) in the lower right corner. At scale 1 the emblem covers the whole base.
  const int side = qRound(base.width() * scale);
  p.drawImage(base.width() - side, base.height() - side, emblem(side));
  p.end();
  return out.convertToFormat(QImage::Format_ARGB32);
}

// ---- One picture: a Tango file or a drawing ------------------------------

struct Picture {
  QString source;  // "tango:<path>" or "drawn:<what>" for PICTURES.md
  // Makes the picture at a given pixel size; SaveStrip calls it with 16, and SaveIcon with each
  // size listed.
  std::function<QImage(int size)> make;
};

Picture T(const QString& name) {
  // The name is captured by value, so the Picture can be made later and at any size.
  return {QStringLiteral("tango:") + name, [name](int size) { return Tango(name, size); }};
}

Picture D(const QString& what, const Drawing& drawing) {
  return {QStringLiteral("drawn:") + what, [drawing](int size) { return Draw(size, drawing); }};
}

// The server picture with two arrows over it. The emblem layer is as large as the base (scale
// 1.0), so the arrow positions are in the base's own 16-unit coordinates, near its right edge.
Picture FtpServer() {
  return {QStringLiteral("tango:places/network-server + drawn arrows"), [](int size) {
            return WithEmblem(
                Tango(QStringLiteral("places/network-server"), size),
                [](int side) {
                  return Draw(side, [](QPainter& p) {
                    Arrow(p, 11.2, 9.5, true, kChameleon);
                    Arrow(p, 14, 12.5, false, kSkyBlue);
                  });
                },
                1.0);
          }};
}

// 36 characters, one letter tile each.
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
// Tile colours cycle through these eight: character i takes shade i % 8, so A, I, Q, Y and 6 share
// sky blue.
const Shades* const kTileShades[] = {&kSkyBlue, &kScarlet, &kChameleon, &kOrange,
                                     &kPlum,    &kTeal,    &kChocolate, &kSlate};

// ---- The strips -----------------------------------------------------------

std::vector<Picture> ObjectIcons() {
  // Indexes the built-in templates use.
  std::map<int, Picture> fixed = {
      {25, D("key", [](QPainter& p) { KeyShape(p, kGold); })},
      {80, D("bank", Bank)},
      {119, FtpServer()},
      {149, D("cell phone", Phone)},
      {165, D("credit card", [](QPainter& p) { Card(p, kSkyBlue); })},
      {173, D("note", [](QPainter& p) { Note(p, kButter); })},
      {174, D("contact card", Contact)},
      {176, D("e-mail account", MailAccount)},
      {187, D("web form", WebForm)},
      // The last three are never offered by the icon chooser.
      {193, T("actions/appointment-new")},
      {194, T("actions/bookmark-new")},
      {195, T("status/mail-attachment")},
  };
  // The pool fills every index the fixed map leaves free, in order. Its entries only need to be
  // distinct, since CheckDistinct later rejects repeats and blank tiles.
  std::vector<Picture> pool = {
      D("silver key", [](QPainter& p) { KeyShape(p, kSilver); }),
      D("padlock", [](QPainter& p) { Padlock(p, false); }),
      D("open padlock", [](QPainter& p) { Padlock(p, true); }),
      D("safe", Safe),
      D("shield", Shield),
      D("identity card", IdCard),
      D("passport", Passport),
      D("wallet", Wallet),
      D("gold card", [](QPainter& p) { Card(p, kGold); }),
      D("green card", [](QPainter& p) { Card(p, kChameleon); }),
      D("red card", [](QPainter& p) { Card(p, kScarlet); }),
      D("black card", [](QPainter& p) { Card(p, kSlate); }),
      D("dollar coin", [](QPainter& p) { Coin(p, QStringLiteral("$")); }),
      D("euro coin", [](QPainter& p) { Coin(p, QStringLiteral("\u20AC")); }),
      D("pound coin", [](QPainter& p) { Coin(p, QStringLiteral("\u00A3")); }),
      D("yen coin", [](QPainter& p) { Coin(p, QStringLiteral("\u00A5")); }),
      D("rouble coin", [](QPainter& p) { Coin(p, QStringLiteral("\u20BD")); }),
      D("SIM card", SimCard),
      D("PIN pad", PinPad),
      D("wireless network", Wifi),
      D("database", [](QPainter& p) { Database(p, kSkyBlue); }),
      D("cloud", Cloud),
      D("briefcase", Briefcase),
      D("pink note",
        [](QPainter& p) {
          Note(p, {QColor("#ffc0e0"), QColor("#f59ac8"), QColor("#b0527e")});
        }),
      D("green note",
        [](QPainter& p) {
          Note(p, {QColor("#d8f5b0"), kChameleon.light, kChameleon.dark});
        }),
      D("blue note",
        [](QPainter& p) {
          Note(p, {QColor("#cfe3f7"), kSkyBlue.light, kSkyBlue.dark});
        }),
      D("star", Star),
  };
  // Six flags that differ only in colour. Each lambda captures a pointer to a palette constant,
  // which outlives it.
  for (const Shades* s : {&kScarlet, &kOrange, &kButter, &kChameleon, &kSkyBlue, &kPlum}) {
    pool.push_back(D("flag", [s](QPainter& p) { Flag(p, *s); }));
  }
  for (const char* name : {"apps/internet-web-browser",
                           "apps/internet-mail",
                           "apps/internet-group-chat",
                           "apps/internet-news-reader",
                           "categories/applications-internet",
                           "places/network-workgroup",
                           "places/folder-remote",
                           "devices/network-wired",
                           "devices/network-wireless",
                           "status/network-wireless-encrypted",
                           "status/connect_established",
                           "apps/preferences-system-network-proxy",
                           "apps/gnome-remote-desktop",
                           "devices/computer",
                           "devices/video-display",
                           "apps/background",
                           "apps/kscreensaver",
                           "apps/utilities-terminal",
                           "apps/utilities-system-monitor",
                           "apps/system-software-update",
                           "apps/system-installer",
                           "categories/applications-system",
                           "categories/preferences-desktop",
                           "categories/applications-development",
                           "categories/package_settings",
                           "emblems/emblem-system",
                           "devices/drive-harddisk",
                           "devices/drive-removable-media",
                           "devices/drive-optical",
                           "devices/media-optical",
                           "devices/media-floppy",
                           "devices/media-flash",
                           "apps/gnome-session",
                           "devices/multimedia-player",
                           "devices/input-keyboard",
                           "devices/input-mouse",
                           "devices/input-gaming",
                           "devices/printer",
                           "devices/camera-photo",
                           "devices/camera-video",
                           "devices/audio-card",
                           "devices/audio-input-microphone",
                           "devices/battery",
                           "status/battery-caution",
                           "apps/gnome-window-manager",
                           "status/edittrash",
                           "apps/accessories-calculator",
                           "apps/accessories-character-map",
                           "apps/accessories-text-editor",
                           "apps/office-calendar",
                           "mimetypes/x-office-calendar",
                           "mimetypes/x-office-address-book",
                           "mimetypes/x-office-document",
                           "mimetypes/x-office-spreadsheet",
                           "mimetypes/x-office-presentation",
                           "mimetypes/x-office-drawing",
                           "mimetypes/text-html",
                           "mimetypes/text-x-generic",
                           "mimetypes/text-x-generic-template",
                           "mimetypes/text-x-script",
                           "mimetypes/application-certificate",
                           "mimetypes/application-x-executable",
                           "mimetypes/package-x-generic",
                           "mimetypes/image-x-generic",
                           "mimetypes/audio-x-generic",
                           "mimetypes/video-x-generic",
                           "mimetypes/font-x-generic",
                           "apps/access",
                           "categories/applications-multimedia",
                           "categories/applications-graphics",
                           "categories/applications-games",
                           "categories/applications-office",
                           "categories/applications-accessories",
                           "categories/applications-other",
                           "apps/preferences-desktop-theme",
                           "apps/preferences-desktop-font",
                           "apps/preferences-desktop-keyboard-shortcuts",
                           "apps/system-users",
                           "actions/contact-new",
                           "actions/address-book-new",
                           "apps/system-file-manager",
                           "apps/help-browser",
                           "places/user-home",
                           "places/user-desktop",
                           "places/folder",
                           "places/folder-saved-search",
                           "places/user-trash",
                           "places/start-here",
                           "places/network-server",
                           "actions/go-home",
                           "actions/system-lock-screen",
                           "actions/system-log-out",
                           "actions/system-shutdown",
                           "actions/system-search",
                           "actions/document-print-preview",
                           "actions/document-save",
                           "actions/edit-paste",
                           "actions/edit-cut",
                           "actions/edit-clear",
                           "actions/edit-delete",
                           "actions/mail-message-new",
                           "actions/mail-mark-junk",
                           "actions/mail-send-receive",
                           "emblems/emblem-favorite",
                           "emblems/emblem-important",
                           "emblems/emblem-photos",
                           "status/dialog-information",
                           "status/dialog-warning",
                           "status/dialog-error",
                           "status/weather-clear",
                           "status/weather-few-clouds",
                           "status/weather-showers",
                           "status/weather-snow",
                           "status/weather-storm",
                           "status/software-update-available"}) {
    // Each name must exist at 16x16 under the theme. Tango() is called only when SaveStrip makes
    // the strip, and a missing file ends the run at that point.
    pool.push_back(T(QString::fromLatin1(name)));
  }
  for (int i = 0; i < kLetters.size(); ++i) {
    const QString text = kLetters.mid(i, 1);
    const Shades* s = kTileShades[i % std::size(kTileShades)];
    pool.push_back(D(QStringLiteral("tile ") + text, [text, s](QPainter& p) { Tile(p, *s, text); }));
  }
  // 196 must match kObjectIconCount in pictures.h. The check runs before assembly so that next,
  // walking the pool, can never pass its end.
  const int total = 196;
  if (static_cast<int>(pool.size() + fixed.size()) != total) {
    Fail(QStringLiteral("object icons: %1 in the pool and %2 fixed, want %3 in all")
             .arg(pool.size())
             .arg(fixed.size())
             .arg(total));
  }
  std::vector<Picture> strip;
  size_t next = 0;
  // Fixed indexes take their own picture; every other index takes the next pool entry. Indexes 0
  // to 24 get pool[0..24], 25 gets the gold key, and 26 gets pool[25].
  for (int index = 0; index < total; ++index) {
    const auto it = fixed.find(index);
    strip.push_back(it != fixed.end() ? it->second : pool[next++]);
  }
  return strip;
}

// Eight drawn people followed by Tango face pictures, with the administrator first so that index 0
// is the administrator.
std::vector<Picture> UserPictures() {
  struct Person {
    const char* what;
    QColor shirt, hair;
    bool longHair;
  };
  const Person people[] = {
      {"administrator", kSlate.dark, QColor("#3b2a1a"), false},
      {"person, blue", kSkyBlue.mid, kChocolate.dark, false},
      {"person, red", kScarlet.mid, QColor("#e0b050"), true},
      {"person, green", kChameleon.dark, kSlate.dark, false},
      {"person, orange", kOrange.mid, kChocolate.dark, true},
      {"person, plum", kPlum.mid, QColor("#e0b050"), false},
      {"person, teal", kTeal.mid, kSlate.dark, true},
      {"person, grey", kSlate.light, kAluminium.mid, false},
  };
  std::vector<Picture> strip;
  for (const Person& person : people) {
    // The administrator is found by address, as the first element of people.
    const bool admin = &person == &people[0];
    strip.push_back(D(person.what, [person, admin](QPainter& p) {
      PersonBust(p, 8, 1, 1.0, person.shirt, person.hair, person.longHair);
      // Only the administrator gets a white collar triangle and a red tie painted over the shirt.
      if (admin) {
        Fill(p, Polygon({{6.6, 10}, {9.4, 10}, {8, 13}}), QColor("#ffffff"), QColor());
        Fill(p, Polygon({{7.5, 10.4}, {8.5, 10.4}, {8.6, 13.5}, {8, 14.6}, {7.4, 13.5}}), kScarlet.mid,
             QColor());
      }
    }));
  }
  for (const char* name :
       {"emotes/face-smile", "emotes/face-smile-big", "emotes/face-grin", "emotes/face-wink",
        "emotes/face-glasses", "emotes/face-angel", "emotes/face-devilish", "emotes/face-monkey",
        "emotes/face-surprise", "emotes/face-kiss", "emotes/face-plain", "emotes/face-sad",
        "emotes/face-crying", "apps/system-users"}) {
    strip.push_back(T(QString::fromLatin1(name)));
  }
  return strip;
}

// Every theme gives two pictures, closed folder then open folder, so theme k lies at indexes 2k
// (closed) and 2k + 1 (open). The seven themes before the plain one are the default folders at
// 0..13.
std::vector<Picture> FolderPictures() {
  struct Themed {
    const char* what;
    Emblem emblem;  // null for a plain folder
  };
  auto drawn = [](const Drawing& d) -> Emblem { return [d](int side) { return Draw(side, d); }; };
  auto tango = [](const char* name) -> Emblem {
    // Tango emblems are read at 32x32 and smoothly scaled to the emblem's side before painting, so
    // the painter never downscales them.
    return [name](int side) {
      return Tango(QString::fromLatin1(name), 32)
          .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
  };
  const Themed folders[] = {
      {"passwords (key)", drawn([](QPainter& p) { KeyShape(p, kGold); })},
      {"internet (globe)", drawn(Globe)},
      {"e-mail (envelope)", drawn([](QPainter& p) { Envelope(p, QRectF(0.5, 2.5, 15, 11)); })},
      {"banking (coin)", drawn([](QPainter& p) { Coin(p, QStringLiteral("$")); })},
      {"contacts (person)",
       drawn([](QPainter& p) { PersonBust(p, 8, 1, 1.0, kSkyBlue.mid, kChocolate.dark, false); })},
      {"work (briefcase)", drawn(Briefcase)},
      {"web forms (form)", drawn(WebForm)},
      {"plain", nullptr},
      {"home", tango("actions/go-home")},
      {"favourites (heart)", tango("emblems/emblem-favorite")},
      {"important", tango("emblems/emblem-important")},
      {"pictures", tango("mimetypes/image-x-generic")},
      {"music", tango("mimetypes/audio-x-generic")},
      {"documents", tango("mimetypes/x-office-document")},
      {"cards", drawn([](QPainter& p) { Card(p, kSkyBlue); })},
      {"notes", drawn([](QPainter& p) { Note(p, kButter); })},
  };
  std::vector<Picture> strip;
  for (const Themed& folder : folders) {
    for (const char* state : {"places/folder", "status/folder-open"}) {
      const QString base = QString::fromLatin1(state);
      // The emblem and base are copied into the lambda, because folders is a local array that is
      // gone by the time SaveStrip calls make.
      const auto emblem = folder.emblem;
      strip.push_back({QStringLiteral("tango:%1 + %2").arg(base, QString::fromLatin1(folder.what)),
                       [base, emblem](int size) {
                         const QImage folderImage = Tango(base, size);
                         // A null emblem leaves the plain folder. Any other emblem is laid over
                         // its lower right at 0.62 of the width, which is 10 pixels at size 16.
                         return emblem ? WithEmblem(folderImage, emblem, 0.62) : folderImage;
                       }});
    }
  }
  return strip;
}

// The entries follow the OptionsTree indexes in pictures.h, 0 to 7.
std::vector<Picture> OptionsTreePictures() {
  return {
      T("categories/applications-system"),               // General Preferences
      T("categories/preferences-desktop"),               // General
      T("actions/media-playback-start"),                 // Startup
      T("devices/drive-harddisk"),                       // BackUp
      T("devices/input-keyboard"),                       // Keyboard
      T("apps/preferences-desktop-keyboard-shortcuts"),  // Global Hotkeys
      D("shield", Shield),                               // Security
      T("apps/system-users"),                            // User Management
  };
}

// ---- Writing ---------------------------------------------------------------

QString gOut;
// Markdown record of every written picture's source, built up by SaveStrip and SaveIcon and
// written as PICTURES.md at the end of main.
QString gRecord;  // the source list written beside the pictures

void Save(const QImage& image, const QString& name) {
  // The file goes into the output folder; QImage picks the format from the .png suffix.
  if (!image.save(gOut + "/" + name)) Fail(QStringLiteral("cannot write %1").arg(name));
  gLog << "wrote " << name << " (" << image.width() << "x" << image.height() << ")\n";
}

// Fails on a tile with no pixel of nonzero alpha, or on one whose raw bytes hash (SHA-1) the same
// as an earlier tile's. The byte compare works because every tile is ARGB32 of the same size, so
// equal bytes mean equal pixels.
void CheckDistinct(const std::vector<QImage>& tiles, const QString& what) {
  QSet<QByteArray> seen;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const QImage& t = tiles[i];
    bool visible = false;
    for (int y = 0; y < t.height() && !visible; ++y)
      for (int x = 0; x < t.width() && !visible; ++x) visible = qAlpha(t.pixel(x, y)) > 0;
    if (!visible) Fail(QStringLiteral("%1 %2 is blank").arg(what).arg(i));
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char*>(t.constBits()), t.sizeInBytes()), QCryptographicHash::Sha1);
    if (seen.contains(hash)) Fail(QStringLiteral("%1 %2 repeats an earlier one").arg(what).arg(i));
    seen.insert(hash);
  }
}

void SaveStrip(const std::vector<Picture>& pictures, const QString& name, const QString& what) {
  std::vector<QImage> tiles;
  // Every picture is made at 16 and checked before anything is written.
  for (const Picture& picture : pictures) tiles.push_back(picture.make(16));
  CheckDistinct(tiles, what);
  // The strip is 16 pixels wide per tile, with tile i at x = 16 * i, so the 196 object icons give
  // a 3136 by 16 image. It is cleared to transparent first because QImage leaves pixels
  // uninitialised.
  QImage strip(16 * static_cast<int>(tiles.size()), 16, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  for (size_t i = 0; i < tiles.size(); ++i) p.drawImage(static_cast<int>(i) * 16, 0, tiles[i]);
  p.end();
  Save(strip, name);
  // The record gets a heading and a table with one row per index, listing each picture's source
  // string.
  gRecord += QStringLiteral("\n## %1: `pictures/%2`, %3 images of 16x16\n\n| index | source |\n|---|---|\n")
                 .arg(what, name)
                 .arg(tiles.size());
  for (size_t i = 0; i < pictures.size(); ++i)
    gRecord += QStringLiteral("| %1 | %2 |\n").arg(i).arg(pictures[i].source);
}

void SaveIcon(int id, const Picture& picture, std::initializer_list<int> sizes) {
  QStringList files;
  for (int size : sizes) {
    // One file per size, named icon-<id>-<size>.png. Id 371 with sizes 16 and 32 writes
    // icon-371-16.png and icon-371-32.png, and the record gets one row naming both.
    const QString file = QStringLiteral("icon-%1-%2.png").arg(id).arg(size);
    Save(picture.make(size), file);
    files << QStringLiteral("`pictures/%1`").arg(file);
  }
  gRecord +=
      QStringLiteral("| %1 | %2 | %3 |\n").arg(id).arg(files.join(QStringLiteral(", ")), picture.source);
}

// The banner is sized in pixels, and its parts are placed in fractions of the height. For 348 by
// 60: faint keys at x 174, 234 and 294, each at 3 pixels per unit; the padlock 43.2 pixels high at
// (10.8, 8.4); text starting at x 66; title 18 pixels, subtitle 12.
QImage Banner(int width, int height, const QString& title, const QString& subtitle) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, width, height);
  g.setColorAt(0, kSkyBlue.dark.darker(130));
  g.setColorAt(1, kSkyBlue.mid);
  // The gradient fill covers every pixel, so the image needs no clearing first.
  p.fillRect(image.rect(), g);
  // A faint row of keys behind the text.
  p.setOpacity(0.12);
  // Keys start at the middle and repeat every height pixels while x stays below the width.
  for (int x = width / 2; x < width; x += height) {
    p.save();
    p.translate(x, height * 0.1);
    p.scale(height * 0.8 / 16.0, height * 0.8 / 16.0);
    KeyShape(p, kAluminium);
    p.restore();
  }
  p.setOpacity(1);
  const double emblem = height * 0.72;
  p.save();
  p.translate(height * 0.18, (height - emblem) / 2);
  p.scale(emblem / 16.0, emblem / 16.0);
  Padlock(p, false);
  p.restore();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  // setPixelSize takes an int, so the product is truncated: 19.2 becomes 19 for the 64-pixel
  // banner.
  font.setPixelSize(height * 0.3);
  p.setFont(font);
  p.setPen(Qt::white);
  const double textLeft = height * 0.18 + emblem + height * 0.2;
  p.drawText(QRectF(textLeft, height * 0.12, width - textLeft, height * 0.45),
             Qt::AlignLeft | Qt::AlignVCenter, title);
  font.setBold(false);
  font.setPixelSize(height * 0.2);
  p.setFont(font);
  p.setPen(QColor("#dbe7f5"));
  p.drawText(QRectF(textLeft, height * 0.55, width - textLeft, height * 0.35),
             Qt::AlignLeft | Qt::AlignVCenter, subtitle);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Writes the four strips, then the icons, then the two banners, and last the record, all under the
// output folder given on the command line.
int main(int argc, char** argv) {
  // A QGuiApplication must exist before QPainter can draw text with fonts.
  QGuiApplication app(argc, argv);
  if (argc != 3) Fail("usage: make_pictures TANGO_THEME_DIR OUT_DIR");
  gTango = QString::fromLocal8Bit(argv[1]);
  gOut = QString::fromLocal8Bit(argv[2]);

  gRecord = QStringLiteral(
      "# Pictures\n\n"
      "Every picture of the core library lies in `pictures/` as a PNG and is compiled into the\n"
      "library as a Qt resource (`pictures.qrc`). All of them are written by\n"
      "`tools/make_pictures.cpp` (`ninja -C build make_pictures`, then\n"
      "`build/bin/make_pictures /usr/share/icons/Tango core/resources/pictures`, with the Debian\n"
      "package tango-icon-theme installed for that run only); this file is written by it too.\n\n"
      "Sources and licences:\n\n"
      "- `tango:<path>`: `<path>.png` of the Tango icon theme (Debian package tango-icon-theme\n"
      "  0.8.90), at 16x16 or 32x32. Licence: public domain (the theme's authors released every\n"
      "  icon into the public domain; see /usr/share/doc/tango-icon-theme/copyright).\n"
      "- `drawn:<what>`: drawn by `make_pictures` with QPainter for this project, in the Tango\n"
      "  colour palette; no licence restriction (project-owned). Letters, digits and symbols in\n"
      "  drawn pictures and the banners are glyph outlines of DejaVu Sans (Debian package\n"
      "  fonts-dejavu-core; Bitstream Vera licence, with DejaVu's changes in the public domain),\n"
      "  which permits embedding rendered glyphs in pictures.\n"
      "- A picture with `+` is the first laid over with the second (an emblem).\n");
  // The strips are written in ImageStrip's order, and each adds its own section to the record.
  SaveStrip(ObjectIcons(), QStringLiteral("objects.png"), QStringLiteral("Object icons"));
  SaveStrip(UserPictures(), QStringLiteral("users.png"), QStringLiteral("User pictures"));
  SaveStrip(FolderPictures(), QStringLiteral("folders.png"), QStringLiteral("Folder pictures"));
  SaveStrip(OptionsTreePictures(), QStringLiteral("options-tree.png"), QStringLiteral("Options tree"));

  gRecord += QStringLiteral("\n## Icons (by resource id)\n\n| id | files | source |\n|---|---|---|\n");
  // The ids are those of the kIcon constants in pictures.h. Window icons (371, 2009, 2106, 355)
  // also get a 32-pixel file, matching the 16 and 32 sizes LoadIconResource describes.
  SaveIcon(168, T("categories/applications-system"), {16});
  SaveIcon(2002, T("actions/edit-copy"), {16});
  SaveIcon(2004, T("apps/help-browser"), {16});
  SaveIcon(371, T("apps/accessories-text-editor"), {16, 32});
  SaveIcon(2009, D("web form", WebForm), {16, 32});
  SaveIcon(2106, D("contact card", Contact), {16, 32});
  SaveIcon(355, D("database", [](QPainter& p) { Database(p, kSkyBlue); }), {16, 32});

  // Two banners of the same design: banner-2104 carries the id of kBitmapLogOnBanner, and
  // banner-about is for the About box.
  Save(Banner(348, 60, QStringLiteral("Zorvik Password Manager"),
              QStringLiteral("Log on to your password database")),
       QStringLiteral("banner-2104.png"));
  Save(Banner(420, 64, QStringLiteral("Zorvik Password Manager"),
              QStringLiteral("Passwords, web forms and contacts")),
       QStringLiteral("banner-about.png"));
  gRecord += QStringLiteral(
      "\n## Banners\n\n"
      "`pictures/banner-2104.png` (log-on dialog, bitmap 2104) and `pictures/banner-about.png` (About\n"
      "box): drawn (padlock, keys, text in DejaVu Sans).\n");

  // PICTURES.md goes into the output folder's parent, so an output of core/resources/pictures puts
  // it at core/resources/PICTURES.md. Truncate replaces any earlier record.
  QFile record(gOut + "/../PICTURES.md");
  if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write PICTURES.md");
  record.write(gRecord.toUtf8());
  return 0;
}
