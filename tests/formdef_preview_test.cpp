/*
 * Checks how the form list and the form preview are built from .fmt files, and how a preview box
 * becomes points on a picture. The file tests write small forms into temporary folders;
 * readFormPreview() gives nothing when it finds no form, else a direction and boxes. boxPoints()
 * takes one such box with the direction and is tested on its own, without files.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "formdef/preview.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

void writeForm(const QTemporaryDir& dir, const QString& file, const QStringList& lines) {
    ASSERT_TRUE(writeTextLines(dir.filePath(file), lines));
}

// Pairs compare exactly, while == on QPointF is approximate, and gtest prints their numbers on
// failure.
std::vector<std::pair<double, double>> pairs(const std::vector<QPointF>& points) {
    std::vector<std::pair<double, double>> out;
    for (const QPointF& p : points) out.emplace_back(p.x(), p.y());
    return out;
}

}  // namespace

TEST(FormList, ListsFmtFilesOfAnyCaseInUpperCaseWithoutExtension) {
    QTemporaryDir dir;
    for (const char16_t* name :
         {u"sinav.fmt", u"Deneme.FMT", u"notes.txt", u"fmt", u"x.fmt.bak", u"two.fmt.fmt"})
        writeForm(dir, QString::fromUtf16(name), {QStringLiteral("40=48=5=D=")});
    QStringList names = formList(dir.path());
    // The test holds formList() to no order, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"DENEME"_qs, u"SINAV"_qs, u"TWO"_qs}));
}

TEST(FormList, EmptyFolderGivesNoForms) {
    QTemporaryDir dir;
    EXPECT_TRUE(formList(dir.path()).isEmpty());
}

TEST(FormPreview, NameWithoutFileGivesNothingToDraw) {
    QTemporaryDir dir;
    writeForm(dir, u"sinav.fmt"_qs, {u"40=48=5=D="_qs, u"01=02=03=04=x=D="_qs});
    // The start of a name is not enough to find a form.
    EXPECT_FALSE(readFormPreview(dir.path(), u"SINA"_qs));
    EXPECT_FALSE(readFormPreview(dir.path(), QString()));
    EXPECT_TRUE(readFormPreview(dir.path(), u"SINAV"_qs));  // found whatever the case
}

TEST(FormPreview, NamesReachingOutsideTheFolderAreNotRead) {
    QTemporaryDir outer;
    writeForm(outer, u"gizli.fmt"_qs, {u"40=48=5=D="_qs, u"01=02=03=04="_qs});
    ASSERT_TRUE(QDir(outer.path()).mkdir(u"prog"_qs));
    // From prog this path does lead to the form written above, so a missing file cannot explain
    // the empty result.
    EXPECT_FALSE(readFormPreview(outer.filePath(u"prog"_qs), u"../gizli"_qs));
}

TEST(FormPreview, BackSideWindowsAreSkippedAndLaterWindowsMoveUp) {
    QTemporaryDir dir;
    writeForm(dir, u"iki.fmt"_qs,
              {u"40=48=5=T=*= ="_qs, u"01=02=03=04=x=D=0123=E1=No="_qs, u"/05=06=07=08=x=D="_qs,
               u"/09=10=11=12=x=D="_qs, u"13=14=15=16=x=Y="_qs,
               u"17=18=19="_qs,  // fourth value has no "=": no box
               u"20=21=22=23=x=K="_qs, QString(), u"30=31=32=33=x=K="_qs});
    const std::optional<FormPreview> preview = readFormPreview(dir.path(), u"iki"_qs);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->direction, u"T"_qs);
    // The blank line ends the form, so the box 30 to 33 is not among the three.
    ASSERT_EQ(preview->boxes.size(), 3u);
    const double expected[3][4] = {{1, 2, 3, 4}, {13, 14, 15, 16}, {20, 21, 22, 23}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(preview->boxes[k].x1, expected[k][0]) << k;
        EXPECT_EQ(preview->boxes[k].x2, expected[k][1]) << k;
        EXPECT_EQ(preview->boxes[k].y1, expected[k][2]) << k;
        EXPECT_EQ(preview->boxes[k].y2, expected[k][3]) << k;
    }
}

TEST(FormPreview, HeaderWithoutFourthValueLeavesTheFormUpright) {
    QTemporaryDir dir;
    // T has no = after it and so is not taken as the fourth value; the window on the next line is
    // still read.
    writeForm(dir, u"a.fmt"_qs, {u"40=48=5=T"_qs, u"01=01=01=01="_qs});
    const std::optional<FormPreview> preview = readFormPreview(dir.path(), u"A"_qs);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->direction.isEmpty());
    EXPECT_EQ(preview->boxes.size(), 1u);
}

TEST(FormPreview, KeepsAtMost500Boxes) {
    QTemporaryDir dir;
    QStringList lines{u"40=48=5=D="_qs};
    for (int i = 0; i < 520; ++i) lines.append(u"01=01=01=01=x=K="_qs);
    writeForm(dir, u"big.fmt"_qs, lines);
    EXPECT_EQ(readFormPreview(dir.path(), u"BIG"_qs)->boxes.size(), 500u);
}

TEST(BoxPoints, DrawsEveryCellStraightOrTurned) {
    struct Case {
        PreviewBox box;
        const char16_t* direction;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {{5, 6, 3, 3}, u"D", {{90, 150}, {90, 180}}},
        {{5, 6, 3, 3}, u"", {{90, 150}, {90, 180}}},
        {{5, 6, 3, 3}, u"t", {{90, 150}, {90, 180}}},  // only an upper-case T turns
        {{5, 6, 3, 3}, u"T", {{1335, 1995}, {1335, 1965}}},
        {{1, 1, 1, 2}, u"D", {{30, 30}, {60, 30}}},
        {{6, 5, 3, 3}, u"D", {}},  // start below the end: nothing
        {{5, 5, 4, 3}, u"T", {}},
        {{0.5, 1.5, 0, 0}, u"D", {{0, 15}, {0, 45}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairs(boxPoints(c.box, QString::fromUtf16(c.direction))), c.points)
            << QString::fromUtf16(c.direction).toStdString() << " " << c.box.x1;
}

TEST(BoxPoints, HugeBoxesFromBrokenFilesStayOnThePicture) {
    // Each side spans 2000 million cells, far more than memory could hold as points, so the box
    // has to be cut before the points are made.
    const std::vector<QPointF> points = boxPoints({-1e9, 1e9, -1e9, 1e9}, u"D"_qs);
    EXPECT_LT(points.size(), 10000u);
    EXPECT_FALSE(points.empty());
}
