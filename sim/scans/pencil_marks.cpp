/*
 * Draws a side's marks cell by cell, then its stray dots, in millimetres. One Hand supplies every
 * random offset and wobble in drawing order, so the same seed and side give the same picture, and
 * an added or dropped draw changes all the marks after it.
 */
#include "scans/pencil_marks.h"

#include <QPainterPath>
#include <cmath>
#include <numbers>
#include <random>

namespace varnel::scans {
namespace {

using sheet::PointMm;

class Hand {
  public:
    explicit Hand(std::uint32_t seed) : engine_(seed) {}
    // A number from [low, high), the same on every platform.
    double uniform(double low, double high) {
        // The engine gives 0 to 2^32 - 1, so the quotient stays below 1. The standard fixes
        // mt19937's output but not that of its distributions, hence the division by hand.
        return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0);
    }

  private:
    std::mt19937 engine_;
};

QColor pencil(int level) {
    const int g = pencilGrey(level);
    return {g, g, g};
}

// A filled ellipse whose edge wanders, as a pencil leaves it: a little outside the outline
// here, a little short of it there.
QPainterPath raggedEllipse(const PointMm& c, double rx, double ry, Hand& hand) {
    constexpr int kPoints = 28;
    const double phase1 = hand.uniform(0, 2 * std::numbers::pi);
    const double phase2 = hand.uniform(0, 2 * std::numbers::pi);
    const double a1 = hand.uniform(0.02, 0.06), a2 = hand.uniform(0.01, 0.04);
    QPainterPath path;
    for (int k = 0; k <= kPoints; ++k) {
        const double t = 2 * std::numbers::pi * k / kPoints;
        // The two waves and the jitter add up to at most 0.12, so the radius stays within 12% of
        // the nominal one. Whole numbers of waves, 3 and 7, make the outline meet itself after a
        // full turn, apart from the jitter.
        const double wobble = 1 + a1 * std::sin(3 * t + phase1) + a2 * std::sin(7 * t + phase2) +
                              hand.uniform(-0.02, 0.02);
        const QPointF p(c.x + rx * wobble * std::cos(t), c.y + ry * wobble * std::sin(t));
        k == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// The height from the bottom, as a share of the diameter, below which a circle holds
// `share` of its area.
double chordHeight(double share) {
    // Bisection, as the share grows with the height but has no simple inverse. At mid = 0.25 the
    // angle theta is 2.09 and the area 0.196, so a share of 0.5 moves low up, towards 0.5. An
    // ellipse is a stretched circle, so the result serves for bubbles too.
    double low = 0, high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        const double theta = 2 * std::acos(1 - 2 * mid);
        const double area = (theta - std::sin(theta)) / (2 * std::numbers::pi);
        (area < share ? low : high) = mid;
    }
    return (low + high) / 2;
}

void stroke(QPainter& p, const QPolygonF& line, int level, double width) {
    QPen pen(pencil(level), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
}

}  // namespace

int pencilGrey(int level) {
    // Level 5 gives 255 * (1 - 5/15) = 170; levels outside 0 to 15 are clamped.
    return static_cast<int>(std::lround(255.0 * (1 - std::clamp(level, 0, 15) / 15.0)));
}

void drawPencilMarks(QPainter& p, const sheet::SheetGeometry& g, const sim::DeckSide& side,
                     std::uint32_t seed) {
    Hand hand(seed);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double rx = g.bubbleWidth / 2, ry = g.bubbleHeight / 2;
    // Lines and positions count from 1 here and in cellCentre, but from 0 in level and markAt.
    for (int line = 1; line <= std::min(g.lines, sim::DeckSide::kLines); ++line) {
        for (int position = 1; position <= std::min(g.positions, sim::DeckSide::kPositions);
             ++position) {
            const int level = side.level(position - 1, line - 1);
            // An empty cell takes no random numbers.
            if (level == 0) continue;
            const PointMm c = g.cellCentre(line, position);
            const PointMm at{c.x + hand.uniform(-0.15, 0.15), c.y + hand.uniform(-0.12, 0.12)};
            const sim::DeckMark* shape = side.markAt(position - 1, line - 1);
            if (!shape || shape->shape == sim::MarkShape::Partial) {
                // A cell with a level but no shape is a full fill, slightly larger than the
                // printed bubble.
                QPainterPath fill = raggedEllipse(at, rx * 1.04, ry * 1.05, hand);
                if (shape && shape->percent < 100) {
                    // Filled from the bottom up to the share of the bubble's area.
                    const double h = 2 * ry * 1.05 * chordHeight(shape->percent / 100.0);
                    QPainterPath keep;
                    // y grows downwards, so the kept band ends at the ellipse's nominal bottom and
                    // reaches up by h. At 50 percent, h is ry * 1.05 and the band starts at the
                    // centre. It is 4 * rx wide so that only its top and bottom can cut the fill.
                    keep.addRect(QRectF(at.x - 2 * rx, at.y + ry * 1.05 - h, 4 * rx, h));
                    fill = fill.intersected(keep);
                }
                p.fillPath(fill, pencil(level));
            } else if (shape->shape == sim::MarkShape::Tick) {
                stroke(p,
                       {QPointF(at.x - rx * 0.7, at.y), QPointF(at.x - rx * 0.15, at.y + ry * 0.8),
                        QPointF(at.x + rx * 0.9, at.y - ry * 1.1)},
                       level, 0.4);
            } else if (shape->shape == sim::MarkShape::Cross) {
                stroke(p,
                       {QPointF(at.x - rx * 0.8, at.y - ry * 0.8),
                        QPointF(at.x + rx * 0.8, at.y + ry * 0.8)},
                       level, 0.4);
                stroke(p,
                       {QPointF(at.x - rx * 0.8, at.y + ry * 0.8),
                        QPointF(at.x + rx * 0.8, at.y - ry * 0.8)},
                       level, 0.4);
            } else {
                // What an eraser leaves: a wider, fainter smudge and a few streaks.
                p.fillPath(raggedEllipse(at, rx * 1.25, ry * 1.3, hand), pencil(level));
                // Streaks are one level darker than the smudge, so they show on it, up to 15.
                for (int k = 0; k < 3; ++k) {
                    const double dy = hand.uniform(-ry, ry);
                    stroke(p,
                           {QPointF(at.x - rx * 1.3, at.y + dy),
                            QPointF(at.x + rx * 1.3, at.y + dy + hand.uniform(-0.3, 0.3))},
                           std::min(15, level + 1), 0.15);
                }
            }
        }
    }
    for (const sim::DeckStray& d : side.strays) {
        // Between lines and positions the page has no cell: the dot is placed by the pitch.
        const PointMm first = g.cellCentre(1, 1);
        // On a turned sheet the cells run the other way from the first one, so both steps are
        // negative.
        const double dx = (g.turned ? -1 : 1) * g.positionPitch;
        const double dy = (g.turned ? -1 : 1) * g.linePitch;
        const PointMm at{first.x + (d.position - 1) * dx, first.y + (d.line - 1) * dy};
        p.fillPath(raggedEllipse(at, 0.45, 0.45, hand), pencil(12));
    }
    // Gives the caller back its pen, brush and antialiasing setting.
    p.restore();
}

}  // namespace varnel::scans
