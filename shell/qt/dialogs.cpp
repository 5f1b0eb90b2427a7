// The three kinds of dialog, built from the descriptions the commands give.
#include "shell/qt/dialogs.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

#include "shell/command_numbers.h"
#include "shell/command_registry.h"

namespace velk {
namespace {

// Builds the commands' modal dialogs from their descriptions. Three window classes derive from
// FixedDialog and differ in when they write: ChoiceWindow stores into the caller's int at each
// choice, EditWindow stores into the caller's strings on OK, and TextWindow stores nothing. The
// general Make functions take a description, while the named ones look theirs up by command number
// through DialogOf and pass it on. The caller's fields are reached by reference or pointer, so
// they must outlive the window.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

/// DMBox and LearnModeBox: one group of radio buttons over the OK button.
class ChoiceWindow final : public FixedDialog {
 public:
  ChoiceWindow(QWidget* parent, const ChoiceDialog& dialog, int& field)
      : FixedDialog(parent, Text(dialog.resource), Text(dialog.caption)) {
    auto* box = new QGroupBox(Text(dialog.group), this);
    auto* boxLayout = new QVBoxLayout(box);
    const int checkedId = dialog.CheckedFor(field).control;
    for (const ChoiceButton& c : dialog.buttons) {
      auto* button = new QRadioButton(Text(c.text), box);
      button->setObjectName(QStringLiteral("radio%1").arg(c.control));
      // Done before the signals are connected, so opening the window does not itself write to the
      // field.
      button->setChecked(c.control == checkedId);
      boxLayout->addWidget(button);
      // A click stores at once, also on the button already checked; moving
      // the check with the arrow keys stores too.
      const int value = c.value;
      connect(button, &QRadioButton::clicked, this, [&field, value] { field = value; });
      // toggled also fires for the button that loses the check. Without the test, that button
      // could store its old value over the new one.
      connect(button, &QRadioButton::toggled, this, [&field, value](bool on) {
        if (on) field = value;
      });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
  }
};

/// SetLearnParamBox, RandomTestBox and SetParamBox: edit boxes in group
/// boxes down the left, OK on the right; the texts go back on OK.
class EditWindow final : public FixedDialog {
 public:
  EditWindow(QWidget* parent, const EditDialog& dialog, std::vector<std::string*> texts)
      : FixedDialog(parent, Text(dialog.resource), Text(dialog.caption)), dialog_(dialog), texts_(std::move(texts)) {
    auto* column = new QVBoxLayout;
    // Boxes and texts are paired by position, and the shorter list sets how many are shown.
    for (std::size_t i = 0; i < dialog_.boxes.size() && i < texts_.size(); ++i) {
      auto* box = new QGroupBox(Text(dialog_.boxes[i].group), this);
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QStringLiteral("edit%1").arg(dialog_.boxes[i].control));
      // Set before the text, so a longer string is already cut on opening, and OK then stores the
      // cut form.
      edit->setMaxLength(kMaxEditText);
      edit->setText(QString::fromStdString(*texts_[i]));
      (new QVBoxLayout(box))->addWidget(edit);
      column->addWidget(box);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignVCenter);
  }

  // Runs when OK is clicked. The edit boxes are found again by the object names given in the
  // constructor, so both places must build the name alike and control numbers must be unique
  // within a dialog. The texts are stored as typed, without any check that they are numbers, and
  // before the dialog closes, so the caller finds them in place afterwards.
  void accept() override {
    for (std::size_t i = 0; i < dialog_.boxes.size() && i < texts_.size(); ++i) {
      auto* edit = findChild<QLineEdit*>(QStringLiteral("edit%1").arg(dialog_.boxes[i].control));
      *texts_[i] = edit->text().left(kMaxEditText).toStdString();
    }
    FixedDialog::accept();
  }

 private:
  // A reference, read again in accept, so the description must live as long as the window.
  const EditDialog& dialog_;
  std::vector<std::string*> texts_;
};

/// AboutBox and ContactUs: lines of text over the OK button.
class TextWindow final : public FixedDialog {
 public:
  TextWindow(QWidget* parent, const TextDialog& dialog)
      : FixedDialog(parent, Text(dialog.resource), Text(dialog.caption)) {
    auto* layout = new QVBoxLayout(this);
    for (std::string_view line : dialog.lines) {
      auto* label = new QLabel(Text(line), this);
      // Keeps Qt from taking characters such as < in a line for markup.
      label->setTextFormat(Qt::PlainText);
      // The test for an empty line matters when no line is emphasised: an empty emphasised text
      // would otherwise match each blank line.
      if (!line.empty() && line == dialog.emphasised) {
        QFont name = label->font();
        name.setBold(true);
        name.setPointSizeF(name.pointSizeF() * 1.6);
        label->setFont(name);
      }
      label->setAlignment(Qt::AlignHCenter);
      layout->addWidget(label);
    }
    layout->addSpacing(12);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
  }
};

}  // namespace

// Measures the caption in bold at 1.25 times the size, so 10 points become 12.5, and adds 160
// pixels for the icon and buttons. A caption measuring 200 pixels needs 360.
int TitleWidth(const QFont& font, const QString& caption) {
  QFont title = font;
  title.setBold(true);
  // pointSizeF is -1 for a font sized in pixels; such a font keeps its size.
  if (title.pointSizeF() > 0) title.setPointSizeF(title.pointSizeF() * 1.25);
  return QFontMetrics(title).horizontalAdvance(caption) + 160;
}

FixedDialog::FixedDialog(QWidget* parent, const QString& resourceName, const QString& caption)
    : QDialog(parent) {
  setObjectName(resourceName);
  setWindowTitle(caption);
  setModal(true);
  // Wide enough that a title bar shows the whole caption beside its buttons:
  // desktops draw titles bold and often larger than the dialog's text, and
  // put up to three buttons and an icon beside them.
  setMinimumWidth(TitleWidth(font(), caption));
}

// The click reaches accept through the virtual call, so EditWindow stores its texts first. The
// button belongs to the dialog, but the derived class must place it in its layout.
QPushButton* FixedDialog::MakeOkButton() {
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  ok->setMinimumWidth(75);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  return ok;
}

// The caller owns the returned window even when it has a parent, so it must be destroyed before
// that parent, which would otherwise delete it too. The same holds for the other Make functions.
std::unique_ptr<FixedDialog> MakeChoiceDialog(QWidget* parent, const ChoiceDialog& dialog, int& field) {
  return std::make_unique<ChoiceWindow>(parent, dialog, field);
}

std::unique_ptr<FixedDialog> MakeEditDialog(QWidget* parent, const EditDialog& dialog,
                                            std::vector<std::string*> texts) {
  return std::make_unique<EditWindow>(parent, dialog, std::move(texts));
}

std::unique_ptr<FixedDialog> MakeTextDialog(QWidget* parent, const TextDialog& dialog) {
  return std::make_unique<TextWindow>(parent, dialog);
}

namespace {

// The command must be registered and its dialog must be of the kind asked for: the result of
// FindCommand is used directly, and std::get throws std::bad_variant_access for another kind.
template <typename Description>
const Description& DialogOf(int command) {
  return *std::get<const Description*>(FindCommand(command)->dialog);
}

}  // namespace

std::unique_ptr<FixedDialog> MakeDistanceMeasureDialog(QWidget* parent, int& distanceMeasure) {
  return MakeChoiceDialog(parent, DialogOf<ChoiceDialog>(kDistanceMeasureCommand), distanceMeasure);
}

std::unique_ptr<FixedDialog> MakeLearnModeDialog(QWidget* parent, int& learnMode) {
  return MakeChoiceDialog(parent, DialogOf<ChoiceDialog>(kLearnModeCommand), learnMode);
}

// The order of the three pointers must match the order of the boxes in the description, since they
// are paired by position alone.
std::unique_ptr<FixedDialog> MakeLearningParametersDialog(QWidget* parent, std::string& alpha,
                                                          std::string& delta, std::string& epsilon) {
  return MakeEditDialog(parent, DialogOf<EditDialog>(kLearningCommand), {&alpha, &delta, &epsilon});
}

// As with the learning parameters, start, end and step must stand in the order of the
// description's boxes.
std::unique_ptr<FixedDialog> MakeRandomTestDialog(QWidget* parent, std::string& partitionStart,
                                                  std::string& partitionEnd, std::string& partitionStep) {
  return MakeEditDialog(parent, DialogOf<EditDialog>(kRandomTestingCommand),
                        {&partitionStart, &partitionEnd, &partitionStep});
}

// With a single text, only the first box of the description is shown.
std::unique_ptr<FixedDialog> MakeBatchParameterDialog(QWidget* parent, std::string& maxRuns) {
  return MakeEditDialog(parent, DialogOf<EditDialog>(kBatchRunsCommand), {&maxRuns});
}

std::unique_ptr<FixedDialog> MakeAboutDialog(QWidget* parent) {
  return MakeTextDialog(parent, DialogOf<TextDialog>(kAboutCommand));
}

std::unique_ptr<FixedDialog> MakeContactDialog(QWidget* parent) {
  return MakeTextDialog(parent, DialogOf<TextDialog>(kQuestionsCommand));
}

}  // namespace velk
