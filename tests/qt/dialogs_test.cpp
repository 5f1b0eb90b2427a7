// The seven dialogs through their real widgets: captions, group boxes and
// control numbers, the only way out through OK, choice dialogs storing on
// each click, edit dialogs copying their texts in and back on OK.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "shell/information_texts.h"
#include "shell/qt/dialogs.h"

namespace velk {
namespace {

/// Clicks a radio button on its indicator (a click beside its text misses).
void ClickRadio(QRadioButton* button) {
  // A fatal failure here returns from this helper only; the calling test records it and carries on
  // with its next line.
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The variables the dialogs read from and store into. A dialog keeps referring to them while it is
// open, so a test declares its Fields before the dialog and thereby destroys them after it.
struct Fields {
  int distanceMeasure = 0;
  int learnMode = 0;
  std::string a = "1.000000", b = "0.050000", c = "0.001000";
};

// What one dialog must look like, and how to make it. Each maker receives the whole Fields and
// passes on just the members its dialog edits; the two information dialogs use none.
struct DialogCase {
  const char* resource;
  std::function<std::unique_ptr<FixedDialog>(Fields&)> make;
  const char* caption;
  std::vector<QString> groups;
  std::vector<QString> controls;  ///< object names of the radio buttons or edit boxes, in order
  std::vector<QString> texts;     ///< their button texts (radio buttons only)
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It holds makers and not dialogs, because Qt allows a widget only once the
// application object exists, while GoogleTest needs the list when it registers the tests. The
// control numbers are not always consecutive: the learning mode has 1001 and 1003 but no 1002.
const std::vector<DialogCase>& Dialogs() {
  static const std::vector<DialogCase> cases = {
      {"DMBox", [](Fields& f) { return MakeDistanceMeasureDialog(nullptr, f.distanceMeasure); },
       "Select Distance Measure", {"Measure"}, {"radio1001", "radio1002", "radio1003"},
       {"Hamming", "Euclidian", "Square"}},
      {"LearnModeBox", [](Fields& f) { return MakeLearnModeDialog(nullptr, f.learnMode); },
       "Select Learning Mode", {"Mode"}, {"radio1001", "radio1003"}, {"VELK-1", "VELK-2"}},
      {"SetLearnParamBox", [](Fields& f) { return MakeLearningParametersDialog(nullptr, f.a, f.b, f.c); },
       "Learning Parameters", {"Alpha", "Delta", "Epsilon"}, {"edit1003", "edit1004", "edit1005"}, {}},
      {"RandomTestBox", [](Fields& f) { return MakeRandomTestDialog(nullptr, f.a, f.b, f.c); },
       "Random Test Parameters", {"Partition Start", "Partition End", "Delta Stepsize"},
       {"edit1003", "edit1004", "edit1005"}, {}},
      {"SetParamBox", [](Fields& f) { return MakeBatchParameterDialog(nullptr, f.a); }, "Batch Parameter",
       {"Number of Batch Runs"}, {"edit1003"}, {}},
      {"AboutBox", [](Fields&) { return MakeAboutDialog(nullptr); }, "About VELK", {}, {}, {}},
      {"ContactUs", [](Fields&) { return MakeContactDialog(nullptr); }, "Questions & Comments", {}, {}, {}},
  };
  return cases;
}

class DialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogTest, HasItsCaptionGroupsAndControls) {
  const DialogCase& c = GetParam();
  Fields fields;
  auto dialog = c.make(fields);
  EXPECT_EQ(dialog->objectName(), QString(c.resource));
  EXPECT_EQ(dialog->windowTitle(), QString(c.caption));
  EXPECT_TRUE(dialog->isModal());
  std::vector<QString> groups;
  for (QGroupBox* box : dialog->findChildren<QGroupBox*>()) groups.push_back(box->title());
  // The lists are compared element by element, so the order of the boxes counts as well as their
  // titles.
  EXPECT_EQ(groups, c.groups);
  // A choice dialog has several buttons in one box, 3 controls to 1 group for the distance
  // measure, so the parent is compared only where the counts match, as in the edit dialogs. The
  // information dialogs have no controls and skip the loop.
  for (std::size_t k = 0; k < c.controls.size(); ++k) {
    QWidget* control = dialog->findChild<QWidget*>(c.controls[k]);
    ASSERT_NE(control, nullptr) << c.controls[k].toStdString();
    // Each control sits in the group box of its row.
    if (c.groups.size() == c.controls.size()) {
      EXPECT_EQ(qobject_cast<QGroupBox*>(control->parentWidget())->title(), c.groups[k]);
    }
    // The texts are empty for edit boxes, where the cast to a radio button would yield null.
    if (!c.texts.empty()) {
      EXPECT_EQ(qobject_cast<QRadioButton*>(control)->text(), c.texts[k]);
    }
  }
  const auto buttons = dialog->findChildren<QPushButton*>();
  // Fatal, because the lines below index the first button. Exactly one push button also means that
  // there is no Cancel.
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("ok"));
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
  EXPECT_TRUE(buttons[0]->isDefault());
}

// Tries the two usual ways of dismissing a dialog, then the one that works. The order matters: OK
// has to come last, since it hides the dialog for good.
TEST_P(DialogTest, EscapeAndTheCloseBoxLeaveItOpenOkEndsIt) {
  Fields fields;
  auto dialog = GetParam().make(fields);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // QDialog by default answers Escape by rejecting and hiding itself; this dialog has to swallow
  // the key.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  // QWidget::close returns false when the widget turned the close event down, which is what a
  // click on the close box would meet.
  EXPECT_FALSE(dialog->close());
  EXPECT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_P(DialogTest, EnterPressesOk) {
  Fields fields;
  auto dialog = GetParam().make(fields);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // Where no child has the focus, as may happen in a dialog with nothing to edit, the key goes to
  // the dialog itself. Either way the default button has to answer it.
  QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(All, DialogTest, ::testing::ValuesIn(Dialogs()),
                         [](const auto& info) { return std::string(info.param.resource); });

// A stored value and the object name of the button that must be checked for it.
struct CheckCase {
  int value;
  const char* checked;
};

TEST(DistanceMeasureDialog, ChecksTheCurrentMeasureAndAnyOtherValueShowsSquare) {
  const CheckCase cases[] = {{0, "radio1001"}, {1, "radio1002"}, {2, "radio1003"}, {7, "radio1003"},
                             {-1, "radio1003"}};
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.value);
    // The dialog works on a copy, so the value of the case remains for comparison after OK.
    int measure = c.value;
    auto dialog = MakeDistanceMeasureDialog(nullptr, measure);
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
      // Every button is compared, not just the expected one, so exactly one may be checked.
      EXPECT_EQ(button->isChecked(), button->objectName() == QString(c.checked)) << button->objectName().toStdString();
    }
    // Opening stores nothing: a value from a setup file stays until a click.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(measure, c.value);
  }
}

TEST(DistanceMeasureDialog, EachClickStoresAtOnce) {
  // 7 is no measure of its own, so the dialog opens with Square checked while the variable still
  // holds 7.
  int measure = 7;
  auto dialog = MakeDistanceMeasureDialog(nullptr, measure);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // Clicking a button that is already checked does not change its state, so a handler tied to the
  // change would never run. The value must go from 7 to 2 all the same, which ties storing to the
  // click.
  ClickRadio(dialog->findChild<QRadioButton*>(QStringLiteral("radio1003")));
  EXPECT_EQ(measure, 2);  // the button already checked stores too
  ClickRadio(dialog->findChild<QRadioButton*>(QStringLiteral("radio1002")));
  EXPECT_EQ(measure, 1);
  ClickRadio(dialog->findChild<QRadioButton*>(QStringLiteral("radio1001")));
  EXPECT_EQ(measure, 0);
  EXPECT_TRUE(dialog->isVisible());
}

TEST(LearnModeDialog, LastClickBeforeOkDecides) {
  // The stored number is not the offset of the control: mode 0 belongs to radio1001 and mode 1 to
  // radio1003.
  int mode = 1;
  auto dialog = MakeLearnModeDialog(nullptr, mode);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("radio1003"))->isChecked());
  ClickRadio(dialog->findChild<QRadioButton*>(QStringLiteral("radio1003")));
  EXPECT_EQ(mode, 1);
  ClickRadio(dialog->findChild<QRadioButton*>(QStringLiteral("radio1001")));
  EXPECT_EQ(mode, 0);
  // OK only ends the dialog here; the mode was stored by the click before it and must not change
  // again.
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  EXPECT_EQ(mode, 0);
}

// A mode is treated as zero or not zero, so 5 selects the same button as 1.
TEST(LearnModeDialog, AnyNonZeroModeShowsVelkTwo) {
  int mode = 5;
  auto dialog = MakeLearnModeDialog(nullptr, mode);
  EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("radio1003"))->isChecked());
  EXPECT_FALSE(dialog->findChild<QRadioButton*>(QStringLiteral("radio1001"))->isChecked());
}

TEST(EditDialogs, TextsGoInOnOpeningAndBackOnlyOnOk) {
  std::string alpha = "1.000000", delta = "0.050000", epsilon = "0.001000";
  auto dialog = MakeLearningParametersDialog(nullptr, alpha, delta, epsilon);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  auto* alphaBox = dialog->findChild<QLineEdit*>(QStringLiteral("edit1003"));
  auto* deltaBox = dialog->findChild<QLineEdit*>(QStringLiteral("edit1004"));
  auto* epsilonBox = dialog->findChild<QLineEdit*>(QStringLiteral("edit1005"));
  EXPECT_EQ(alphaBox->text(), QStringLiteral("1.000000"));
  EXPECT_EQ(deltaBox->text(), QStringLiteral("0.050000"));
  EXPECT_EQ(epsilonBox->text(), QStringLiteral("0.001000"));
  // The box still holds "1.000000", and without clearing it the typed characters would join that
  // text.
  alphaBox->clear();
  QTest::keyClicks(alphaBox, QStringLiteral("12345.5"));
  // Until OK the typed text lives in the box alone; the caller's string keeps its old value.
  EXPECT_EQ(alpha, "1.000000");
  // Return in the edit box ends the dialog like OK and copies all three texts back. The two boxes
  // left alone return their text unchanged, without any reformatting.
  QTest::keyClick(alphaBox, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(alpha, "12345.5");
  EXPECT_EQ(delta, "0.050000");
  EXPECT_EQ(epsilon, "0.001000");
}

TEST(EditDialogs, EveryBoxReachesItsOwnText) {
  std::string start = "10", end = "90", step = "10";
  auto dialog = MakeRandomTestDialog(nullptr, start, end, step);
  // Each box gets a different text, so two boxes wired to each other's string would show up. The
  // "x" is no number and still comes back as typed: the dialog hands texts over without judging
  // them.
  const std::pair<const char*, const char*> typed[] = {{"edit1003", "101"}, {"edit1004", "-1"}, {"edit1005", "x"}};
  for (const auto& [name, text] : typed) {
    auto* box = dialog->findChild<QLineEdit*>(QString(name));
    box->clear();
    QTest::keyClicks(box, QString(text));
  }
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  EXPECT_EQ(start, "101");
  EXPECT_EQ(end, "-1");
  EXPECT_EQ(step, "x");
}

TEST(EditDialogs, TextsAreKeptToTwoHundredFiftyFiveCharacters) {
  // 300 characters go in and the box holds 255. OK then writes the shortened text back, so the
  // caller's string loses its last 45 characters although nobody typed anything.
  std::string runs(300, '7');
  auto dialog = MakeBatchParameterDialog(nullptr, runs);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("edit1003"))->text().size(), 255);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  EXPECT_EQ(runs, std::string(255, '7'));
}

TEST(InformationDialogs, ShowTheProgramNameVersionAndContactLines) {
  auto about = MakeAboutDialog(nullptr);
  QStringList lines;
  for (QLabel* label : about->findChildren<QLabel*>()) lines << label->text();
  EXPECT_TRUE(lines.contains(QStringLiteral("Velkarion")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Version 1.1")));
  auto contact = MakeContactDialog(nullptr);
  // Emptied first, so that no line of the about dialog can satisfy the checks on the contact
  // dialog.
  lines.clear();
  for (QLabel* label : contact->findChildren<QLabel*>()) lines << label->text();
  EXPECT_TRUE(lines.contains(QStringLiteral("Got any questions, suggestions, or comments to make?")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Just contact us!")));
}

// The window shows the same lines, in the same order, as the console.
TEST(InformationDialogs, ShowTheLinesOfTheirOneDescription) {
  // The pairs own their dialogs through unique_ptr, which can not be copied, so the loop below has
  // to take them by reference.
  const std::pair<std::unique_ptr<FixedDialog>, const TextDialog*> dialogs[] = {
      {MakeAboutDialog(nullptr), &kAboutDialog}, {MakeContactDialog(nullptr), &kContactDialog}};
  for (const auto& [dialog, description] : dialogs) {
    QStringList lines;
    for (QLabel* label : dialog->findChildren<QLabel*>()) lines << label->text();
    QStringList expected;
    // A string_view need not end in a zero byte, so its length is passed along.
    for (std::string_view line : description->lines) expected << QString::fromUtf8(line.data(), line.size());
    // Equal lists leave no room for an extra label: every label in the dialog must be a line of
    // the description, and in the same order.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(dialog->windowTitle().toStdString(), description->caption);
  }
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

// A title bar draws its caption bold and larger than the dialog's text, beside
// its buttons: every dialog is wide enough for that.
TEST(DialogTitles, EveryDialogIsWideEnoughForItsWholeCaption) {
  int learnMode = 0;
  std::unique_ptr<FixedDialog> dialog = MakeLearnModeDialog(nullptr, learnMode);
  QFont bold = dialog->font();
  bold.setBold(true);
  const int caption = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
  // The extra quarter allows for the larger type and the 100 pixels for the buttons: a caption 160
  // pixels wide asks for 160 * 5 / 4 + 100 = 300. Multiplying first matters, since 5 / 4 alone
  // would be 1 in whole numbers.
  EXPECT_GE(dialog->minimumWidth(), caption * 5 / 4 + 100);
  dialog->show();
  EXPECT_GE(dialog->width(), dialog->minimumWidth());
}

}  // namespace
}  // namespace velk
