// The summary read from afar, and the text zoom: the summary of a clearance
// holding the letters and digits that a readback confuses (1 and I, 0 and O,
// 5 and S, 8 and B), shrunk to a third, is read right by OCR; Ctrl+plus,
// Ctrl+minus and Ctrl+0 scale the whole content from 100 to 200 %, which is
// remembered, and however large, the narrow layout takes over and no text
// is cut.
#include "app_window.h"

#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QQmlProperty>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace skyquill::testing {
namespace {

struct Typed {
  const char* field;
  const char* text;
};
// The five items as the summary shows them, and as they are typed.
constexpr Typed kExpected[] = {{"clearanceLimitField", "IBOS1"},
                               {"routeField", "OSIB5 SB801"},
                               {"altitudeField", "FL150"},
                               {"frequencyField", "118.05"}};
constexpr Typed kSquawk{"actualSquawk", "5010"};
const char* const kShown[] = {"IBOS1", "OSIB5 SB801", "FL150", "118.05", "5010"};

class SummaryLegibility : public ::testing::Test {
 protected:
  AppWindow& start() {
    app_.reset();
    SettingsStore::resetSharedForTesting();
    return app_.emplace();
  }
  void openSummary() {
    for (const Typed& entry : kExpected) app_->typeInto(entry.field, entry.text);
    app_->click("nextButton");
    app_->typeInto(kSquawk.field, kSquawk.text);
    app_->click("proceedButton");
    app_->settle();
    ASSERT_EQ(app_->topScreen()->objectName(), "finalClearanceDisplay");
  }
  double zoom() const { return QQmlProperty::read(app_->root(), QStringLiteral("zoom")).toDouble(); }
  bool waitForStored(const QByteArray& member) {
    return QTest::qWaitFor([&] { return settings_.bytes().contains(member); });
  }

  // Every text of the screen on top lies within the content's width, and a
  // field's text within its field: nothing is cut at the sides.
  void expectNothingCut() {
    QQuickItem* content = app_->navigation()->parentItem();
    const double width = content->width();
    std::vector<QQuickItem*> pending{app_->topScreen()};
    while (!pending.empty()) {
      QQuickItem* item = pending.back();
      pending.pop_back();
      if (!item->isVisible() || item->opacity() == 0) continue;
      for (QQuickItem* child : item->childItems()) pending.push_back(child);
      const bool isText = item->inherits("QQuickText") || item->inherits("QQuickTextInput");
      const QString text = item->property("text").toString();
      if (!isText || text.isEmpty()) continue;
      const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
      EXPECT_GE(box.left(), -0.5) << text.toStdString();
      EXPECT_LE(box.right(), width + 0.5) << text.toStdString();
      if (item->inherits("QQuickTextInput")) {
        const double room =
            item->width() - item->property("leftPadding").toDouble() - item->property("rightPadding").toDouble();
        EXPECT_LE(item->property("contentWidth").toDouble(), room + 0.5) << text.toStdString();
      }
    }
  }

  SettingsFolder settings_;
  std::optional<AppWindow> app_;
};

// What OCR reads off the summary shrunk to a third, as a pilot a metre away
// would see it. A zero stands among digits and an O among letters: between
// letters the OCR's language model reads a zero as O in every face and size.
TEST_F(SummaryLegibility, ThirdSizeScreenshotOfTheSummaryIsReadRight) {
  const QString tesseract = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
  ASSERT_FALSE(tesseract.isEmpty()) << "tesseract is not installed (scripts/install-deps --tests)";
  start();
  openSummary();
  QTest::qWait(300);
  const QImage shot = app_->window().grabWindow();
  const QImage third = shot.scaled(shot.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("summary-third.png"));
  ASSERT_TRUE(third.save(file));
  if (const QByteArray keep = qgetenv("SKYQUILL_KEEP_SHOT"); !keep.isEmpty()) third.save(QString::fromLocal8Bit(keep));
  QProcess ocr;
  // Sparse text: each item is a block of its own.
  ocr.start(tesseract, {file, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("11")});
  ASSERT_TRUE(ocr.waitForFinished(60000));
  // Marks that the card edges leave (a quote, a dash) are not letters.
  const QRegularExpression notRead(QStringLiteral("[^A-Za-z0-9.]"));
  QStringList lines;
  for (const QString& line : QString::fromUtf8(ocr.readAllStandardOutput()).split(QLatin1Char('\n')))
    lines << QString(line).remove(notRead);
  for (const char* value : kShown) {
    const QString expected = QString::fromLatin1(value).remove(QLatin1Char(' '));
    EXPECT_TRUE(lines.contains(expected)) << value << " not read; OCR read:\n"
                                          << lines.join(QLatin1Char('\n')).toStdString();
  }
}

TEST_F(SummaryLegibility, ZoomKeysScaleTheContentWithinTheirBoundsAndTheNextStartKeepsIt) {
  start();
  EXPECT_DOUBLE_EQ(zoom(), 1.0);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double zoom;
  } steps[] = {
      {Qt::Key_Plus, Qt::ControlModifier, 1.1}, {Qt::Key_Equal, Qt::ControlModifier, 1.25},
      {Qt::Key_Plus, Qt::ControlModifier, 1.5}, {Qt::Key_Minus, Qt::ControlModifier, 1.25},
      {Qt::Key_0, Qt::ControlModifier, 1.0},    {Qt::Key_Minus, Qt::ControlModifier, 1.0},
      {Qt::Key_Plus, Qt::ControlModifier, 1.1}, {Qt::Key_Plus, Qt::ControlModifier, 1.25},
      {Qt::Key_Plus, Qt::ControlModifier, 1.5}, {Qt::Key_Plus, Qt::ControlModifier, 1.75},
      {Qt::Key_Plus, Qt::ControlModifier, 2.0}, {Qt::Key_Plus, Qt::ControlModifier, 2.0},
  };
  QQuickItem* content = app_->navigation()->parentItem();
  for (const auto& step : steps) {
    app_->pressKey(step.key, step.modifiers);
    EXPECT_DOUBLE_EQ(zoom(), step.zoom);
    EXPECT_DOUBLE_EQ(content->scale(), step.zoom);
    EXPECT_NEAR(content->width() * step.zoom, app_->root()->width(), 0.01);
  }
  EXPECT_TRUE(waitForStored(R"("sq.pref.textZoom":"200")")) << settings_.bytes().toStdString();

  start();
  EXPECT_DOUBLE_EQ(zoom(), 2.0);
}

TEST_F(SummaryLegibility, StoredZoomOutsideItsBoundsIsBroughtWithin) {
  const struct {
    const char* stored;
    double zoom;
  } cases[] = {{"150", 1.5}, {"130", 1.3}, {"900", 2.0}, {"10", 1.0}, {"large", 1.0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.stored);
    settings_.write(QByteArray(R"({"sq.pref.textZoom":")") + row.stored + "\"}");
    start();
    EXPECT_DOUBLE_EQ(zoom(), row.zoom);
  }
}

// At 200 % the 1280 wide window lays its screens out as 640 wide: the
// narrow layout. A window too narrow for the whole zoom takes what fits.
TEST_F(SummaryLegibility, LargestZoomTakesTheNarrowLayoutAndCutsNoText) {
  settings_.write(R"({"sq.pref.textZoom":"200"})");
  for (const int width : {1280, 480}) {
    SCOPED_TRACE(width);
    start();
    app_->window().resize(width, 720);
    app_->settle();
    EXPECT_DOUBLE_EQ(zoom(), std::min(2.0, width / 420.0));
    EXPECT_TRUE(app_->topScreen()->property("narrow").toBool());
    expectNothingCut();
    for (const Typed& entry : kExpected) app_->typeInto(entry.field, entry.text);
    app_->click("nextButton");
    app_->settle();
    EXPECT_TRUE(app_->topScreen()->property("narrow").toBool());
    expectNothingCut();
    app_->typeInto(kSquawk.field, kSquawk.text);
    app_->click("proceedButton");
    app_->settle();
    EXPECT_TRUE(app_->topScreen()->property("narrow").toBool());
    expectNothingCut();
  }
}

}  // namespace
}  // namespace skyquill::testing
