/*
 * Shows the pages of one sheet in a window of their own, with an outline over each bubble, a
 * legend that counts them by state, and zoom controls. A new sheet or a change of tab leads to the
 * pane's showPage, which fills the caption and legend and hands the page to the view. The view
 * builds picture and outlines in its scene and fits them. Its zoom changes come back through the
 * onZoom callback, which rewrites the percentage.
 */
#include "ui/sheet_image_pane.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/fonts.h"
#include "ui/page_picture.h"

namespace varnel {

namespace {

using Bubble = SheetImage::Bubble;

// Three outlines told apart by shape as well as colour: a read mark in a solid blue ring, a
// doubtful one in a dashed orange square, a blank bubble in a thin dotted green ring.
void drawOutline(QPainter& p, const QRectF& bubble, Bubble state) {
    QPen pen;
    pen.setCosmetic(true);
    p.setBrush(Qt::NoBrush);
    switch (state) {
        case Bubble::Read:
            pen.setColor(QColor(20, 80, 255));
            pen.setWidthF(3);
            p.setPen(pen);
            p.drawEllipse(bubble.adjusted(-1.5, -1.5, 1.5, 1.5));
            break;
        case Bubble::Doubtful:
            drawDoubtfulOutline(p, bubble);
            break;
        case Bubble::Blank:
            pen.setColor(QColor(0, 150, 70));
            pen.setWidthF(1.5);
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.drawEllipse(bubble);
            break;
    }
}

const char16_t* stateName(Bubble state) {
    switch (state) {
        case Bubble::Read:
            return u"Okunan işaret";
        case Bubble::Doubtful:
            return u"Şüpheli işaret";
        case Bubble::Blank:
            return u"Boş";
    }
    return u"";
}

// Every outline of a page in one item, over the page's picture.
class Outlines : public QGraphicsItem {
  public:
    // Keeps its own copy of the outlines, so the page given here need not outlive the item.
    Outlines(const SheetImage& page, QGraphicsItem* parent)
        : QGraphicsItem(parent),
          outlines_(page.bubbles),
          bounds_(0, 0, page.page.width, page.page.height) {}
    // Wider than the page, because the outline of a bubble at the edge reaches past it. A doubtful
    // square lies 3 page pixels outside its bubble, and half its 3 pixel line takes up more page
    // pixels as the view shrinks: at scale 0.5 another 3, so 6 in all.
    QRectF boundingRect() const override { return bounds_.adjusted(-8, -8, 8, 8); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->setRenderHint(QPainter::Antialiasing);
        for (const SheetImage::Outline& o : outlines_)
            drawOutline(*p, QRectF(o.x, o.y, o.width, o.height), o.state);
    }

  private:
    std::vector<SheetImage::Outline> outlines_;
    QRectF bounds_;
};

// A swatch of the outline beside its name in the legend.
QPixmap swatch(Bubble state, int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A quarter left free on each side gives the doubtful square room for its margin and line: a
    // swatch of 20 holds a bubble of 10.
    const double inset = size * 0.25;
    drawOutline(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), state);
    return pixmap;
}

// The zoom factor of one wheel notch, key press or button click. Zooming out uses its inverse, so
// one step in and one step out cancel unless a limit is met.
constexpr double kStep = 1.25;

}  // namespace

PageView::PageView(QWidget* parent) : QGraphicsView(parent) {
    setScene(&scene_);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setBackgroundBrush(QColor(90, 90, 90));
    setFocusPolicy(Qt::StrongFocus);
}

void PageView::showPage(const SheetImage& page) {
    // Deletes the previous page's picture and, with it, the outlines that are its child.
    scene_.clear();
    const QImage image = pictureImage(page.page);
    auto* picture = scene_.addPixmap(QPixmap::fromImage(image));
    picture->setTransformationMode(Qt::SmoothTransformation);
    // The picture owns the outlines as its child. They are drawn above it and in its coordinates,
    // so bubble boxes are given in page pixels.
    new Outlines(page, picture);
    // Set by hand, since a scene's automatic rectangle would take in the outlines' margin and
    // would not shrink when a smaller page follows.
    scene_.setSceneRect(QRectF(0, 0, image.width(), image.height()));
    fit();
}

// Device pixels per page pixel: a view scale of 0.5 on a screen of ratio 2 gives 1, shown as 100
// percent.
double PageView::zoom() const {
    return transform().m11() * devicePixelRatioF();
}

void PageView::fit() {
    // Stays set until zoomBy clears it, and makes resizeEvent fit the page again.
    fitted_ = true;
    if (scene_.sceneRect().isEmpty()) return;
    fitInView(scene_.sceneRect(), Qt::KeepAspectRatio);
    if (onZoom) onZoom();
}

void PageView::zoomBy(double factor) {
    const double now = transform().m11();
    const double least = fitScale() * 0.5;
    // The lower limit is half the fitted scale, or the present scale if that is already smaller,
    // as after the window has grown. With a fitted scale of 0.4, zooming out from 0.22 stops at
    // 0.2; from 0.15 it stays at 0.15 instead of jumping up to the limit.
    const double next = std::clamp(now * factor, std::min(least, now), 16.0);
    fitted_ = false;
    // scale() multiplies the present transform, so it takes the ratio of the two scales.
    scale(next / now, next / now);
    if (onZoom) onZoom();
}

void PageView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    // A purely sideways wheel movement is left to the base class.
    if (steps == 0) return QGraphicsView::wheelEvent(event);
    // A usual wheel notch is 120 units; finer wheels send less and zoom in proportion, so 60 units
    // give a factor of about 1.12.
    zoomBy(std::pow(kStep, steps / 120.0));
    event->accept();
}

void PageView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(kStep);
            return;
        case Qt::Key_Minus:
            zoomBy(1 / kStep);
            return;
        case Qt::Key_0:
        case Qt::Key_Asterisk:
            fit();
            return;
        default:
            QGraphicsView::keyPressEvent(event);
    }
}

void PageView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // A zoom the operator has chosen survives a resize; only a fitted page follows the window.
    if (fitted_) fit();
}

// The scale at which the whole page fits the viewport: a page of 1600 x 2400 in 800 x 600 gives
// the smaller of 0.5 and 0.25. Without a page it is 1, which avoids dividing by zero.
double PageView::fitScale() const {
    const QRectF r = scene_.sceneRect();
    if (r.isEmpty()) return 1;
    const QSize room = viewport()->size();
    return std::min(room.width() / r.width(), room.height() / r.height());
}

SheetImagePane::SheetImagePane(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName(QStringLiteral("SheetImagePane"));
    // The keys stay with the grid, so that the arrows go on choosing rows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Kağıt Görüntüsü"));
    setFont(labelFont());
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("SheetImageCaption"));
    sides_ = new QTabBar(this);
    sides_->addTab(QStringLiteral("Ön Yüz"));
    sides_->addTab(QStringLiteral("Arka Yüz"));
    sides_->hide();
    // The new index is not passed on, because showPage reads it from the tab bar.
    connect(sides_, &QTabBar::currentChanged, this, [this] { showPage(); });
    top->addWidget(caption_, 1);
    top->addWidget(sides_);
    column->addLayout(top);

    view_ = new PageView(this);
    view_->onZoom = [this] { updateZoomText(); };
    column->addWidget(view_, 1);

    auto* bottom = new QHBoxLayout;
    const int swatchSize = fontMetrics().height() + 4;
    // The labels are stored in this order and showPage finds them by the state's number, so the
    // order here must match the values of the enum.
    for (Bubble state : {Bubble::Read, Bubble::Doubtful, Bubble::Blank}) {
        auto* icon = new QLabel(this);
        icon->setPixmap(swatch(state, swatchSize, devicePixelRatioF()));
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("SheetImageLegend%1").arg(int(state)));
        legend_.push_back(text);
        bottom->addWidget(icon);
        bottom->addWidget(text);
        bottom->addSpacing(fontMetrics().averageCharWidth() * 2);
    }
    bottom->addStretch(1);
    zoomText_ = new QLabel(this);
    zoomText_->setObjectName(QStringLiteral("SheetImageZoom"));
    bottom->addWidget(zoomText_);
    struct Button {
        const char16_t* name;
        const char16_t* caption;
        const char16_t* tip;
        std::function<void()> act;
    } buttons[] = {
        {u"CommandKucult", u"Küçült", u"Küçült (-)", [this] { view_->zoomBy(1 / kStep); }},
        {u"CommandBuyut", u"Büyüt", u"Büyüt (+, fare tekerleği)", [this] { view_->zoomBy(kStep); }},
        {u"CommandSigdir", u"Sığdır", u"Bütün sayfa (0)", [this] { view_->fit(); }},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.caption), this);
        button->setObjectName(QString::fromUtf16(b.name));
        button->setToolTip(QString::fromUtf16(b.tip));
        // A dialog's buttons otherwise answer the Enter key. Without focus they also leave the
        // zoom keys to the page view after a click.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, b.act);
        bottom->addWidget(button);
    }
    column->addLayout(bottom);

    // Beside the main window when the screen has room for it, else at the screen's right.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int height = area.height() * 8 / 10;
        // Three quarters as wide as high, but at most half the screen: 1920 x 1080 gives a height
        // of 864 and a width of 648.
        resize(std::min(area.width() / 2, height * 3 / 4), height);
        const QRect owner = parent ? parent->frameGeometry() : QRect();
        const int left = owner.isValid() && owner.right() + width() <= area.right()
                             ? owner.right() + 8
                             : area.right() - width();
        move(std::max(area.left(), left), area.top() + (area.height() - height) / 2);
    }
}

SheetImagePane::~SheetImagePane() = default;

void SheetImagePane::showSheet(qint64 sira, std::vector<SheetImage> pages) {
    sira_ = sira;
    pages_ = std::move(pages);
    sides_->setVisible(pages_.size() > 1);
    {
        // Going back to the first tab would run showPage through the signal, but only if another
        // tab was current. It is silenced, and showPage is called once below in either case.
        const QSignalBlocker quiet(sides_);
        sides_->setCurrentIndex(0);
    }
    showPage();
    show();
    raise();
}

int SheetImagePane::side() const {
    return sides_->currentIndex();
}

// Sides without a page are ignored. A real change of tab draws the page through the bar's signal.
void SheetImagePane::showSide(int side) {
    if (side >= 0 && side < int(pages_.size())) sides_->setCurrentIndex(side);
}

double SheetImagePane::zoom() const {
    return view_->zoom();
}

bool SheetImagePane::fitted() const {
    return view_->fitted();
}

void SheetImagePane::showPage() {
    const int side = std::clamp(sides_->currentIndex(), 0, int(pages_.size()) - 1);
    if (pages_.empty()) return;
    const SheetImage& page = pages_[std::size_t(side)];
    caption_->setText(QStringLiteral("Sıra %1: %2").arg(sira_).arg(page.page.caption));
    int counts[3] = {0, 0, 0};
    for (const SheetImage::Outline& o : page.bubbles) ++counts[int(o.state)];
    for (Bubble state : {Bubble::Read, Bubble::Doubtful, Bubble::Blank})
        legend_[std::size_t(state)]->setText(QStringLiteral("%1: %2")
                                                 .arg(QString::fromUtf16(stateName(state)))
                                                 .arg(counts[int(state)]));
    view_->showPage(page);
}

void SheetImagePane::updateZoomText() {
    // The first percent sign stays as text and %1 takes the number, which gives "%100", the sign
    // in front as Turkish writes it.
    zoomText_->setText(QStringLiteral("%%1").arg(std::lround(view_->zoom() * 100)));
}

}  // namespace varnel
