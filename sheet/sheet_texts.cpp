#include "sheet/sheet_texts.h"

#include <algorithm>
#include <map>

#include "sheet/sheet_type.h"

namespace varnel::sheet {
namespace {

constexpr double kNameSize = 2.5;
constexpr double kSmallestSize = 1.7;
constexpr double kGap = 0.5;

class Placer {
  public:
    Placer(const SheetGeometry& g, const SheetSide& side) : g_(g), side_(side) {
        region_ = {g.corners.front().box.left + 2, g.header.bottom() + kGap, 0, 0};
        region_.width = g.timingBars.front().left - 2 - region_.left;
        region_.height = g.positionMarks.front().top - kGap - region_.top;
        for (const Bubble& b : side.bubbles) {
            BoxMm box = g.bubbleBox(b.centre);
            box = {box.left - 0.25, box.top - 0.25, box.width + 0.5, box.height + 0.5};
            bubbles_.push_back(box);
        }
    }

    // Places a text at the first candidate box that is free: above its window, then below
    // it, each at a slightly smaller size before the next; then beside it, as small as need
    // be.
    bool place(const QString& text, double size, bool bold, const BoxMm& anchor, int window,
               std::vector<PlacedText>& out) {
        struct Pass {
            std::size_t from, to;
            double smallest;
        };
        for (const Pass& pass :
             {Pass{0, 2, 0.8 * size}, Pass{2, 4, 0.8 * size}, Pass{0, 6, kSmallestSize}}) {
            for (double s = size; s >= pass.smallest - 1e-9; s -= 0.1) {
                const double w = textWidth(text, s, bold), h = s * 1.25;
                const auto boxes = candidates(anchor, w, h);
                for (std::size_t k = pass.from; k < pass.to; ++k) {
                    const auto& [box, right] = boxes[k];
                    if (!free(box, window)) continue;
                    out.push_back({text, box, s, bold, right});
                    placed_.push_back(box);
                    return true;
                }
            }
        }
        return false;
    }

    // A text that fits nowhere: above its window, cut to the window's width at the smallest
    // size, so that it never covers a bubble.
    void squeeze(const QString& text, const WindowArea& area, std::vector<PlacedText>& out) {
        const QString cut = elidedText(text, kSmallestSize, area.area.width, true);
        const BoxMm box{area.area.left, area.area.top - kSmallestSize * 1.25, area.area.width,
                        kSmallestSize * 1.25};
        out.push_back({cut, box, kSmallestSize, true, false});
        placed_.push_back(box);
    }

    bool free(const BoxMm& box, int window) const {
        if (!region_.contains(box)) return false;
        for (const BoxMm& b : bubbles_)
            if (b.intersects(box)) return false;
        for (const WindowArea& a : side_.windows)
            if ((a.window != window || a.kind == AreaKind::Barcode) && a.area.intersects(box))
                return false;
        for (const BoxMm& p : placed_)
            if (p.intersects(box)) return false;
        return !g_.qr.intersects(box);
    }
    void take(const BoxMm& box) { placed_.push_back(box); }

  private:
    enum class Edge { Above, Below, Left, Right };

    std::vector<std::pair<BoxMm, bool>> candidates(const BoxMm& a, double w, double h) const {
        // a: the window's area (or a row's bubbles); each text is tried above it (from its
        // left edge, then ending at its right edge), below it, then before and after it.
        return {{{a.left, a.top - h, w, h}, false},       {{a.right() - w, a.top - h, w, h}, true},
                {{a.left, a.bottom(), w, h}, false},      {{a.right() - w, a.bottom(), w, h}, true},
                {{a.left - kGap - w, a.top, w, h}, true}, {{a.right() + kGap, a.top, w, h}, false}};
    }

    const SheetGeometry& g_;
    const SheetSide& side_;
    BoxMm region_;
    std::vector<BoxMm> bubbles_;
    std::vector<BoxMm> placed_;
};

}  // namespace

std::vector<PlacedText> windowTexts(const SheetGeometry& g, const SheetSide& side) {
    std::vector<PlacedText> out;
    Placer placer(g, side);
    // Names first, so that a window's name goes before the numbers of its neighbours' rows.
    for (const WindowArea& area : side.windows) {
        QString name = area.name;
        if (area.kind == AreaKind::Barcode && name.isEmpty()) name = QStringLiteral("Barkod");
        const QString legend = area.legend.join(QStringLiteral(", "));
        const QString whole = legend.isEmpty() ? name
                              : name.isEmpty() ? legend
                                               : name + QStringLiteral(" (") + legend + u')';
        if (whole.isEmpty()) continue;
        if (placer.place(whole, kNameSize, true, area.area, area.window, out)) continue;
        if (!legend.isEmpty() && !name.isEmpty() &&
            placer.place(name, kNameSize, true, area.area, area.window, out) &&
            placer.place(legend, kNameSize, false, area.area, area.window, out))
            continue;
        placer.squeeze(whole, area, out);
    }
    // Question numbers before the row's first bubble, else after its last.
    for (const WindowArea& area : side.windows) {
        if (area.rowNumbers.empty()) continue;
        std::map<int, BoxMm> rows;  // line -> its bubbles
        for (const Bubble& b : side.bubbles) {
            if (b.window != area.window) continue;
            const BoxMm box = g.bubbleBox(b.centre);
            auto [it, fresh] = rows.try_emplace(b.line, box);
            if (fresh) continue;
            BoxMm& r = it->second;
            const double l = std::min(r.left, box.left), rr = std::max(r.right(), box.right());
            r = {l, r.top, rr - l, r.height};
        }
        const double size = std::clamp(g.labelSize * 1.2, kSmallestSize, 2.4);
        for (const auto& [line, number] : area.rowNumbers) {
            const BoxMm& r = rows.at(line);
            const QString text = QString::number(number);
            const double w = textWidth(text, size, true), h = size * 1.25;
            const double top = r.top + r.height / 2 - h / 2;
            const BoxMm before{r.left - 0.6 - w, top, w, h};
            const BoxMm after{r.right() + 0.6, top, w, h};
            for (const auto& [box, right] : {std::pair{before, true}, std::pair{after, false}}) {
                if (!placer.free(box, area.window)) continue;
                out.push_back({text, box, size, true, right});
                placer.take(box);
                break;
            }
        }
    }
    return out;
}

}  // namespace varnel::sheet
