// The parameter and information dialogs, built from small tables of their
// controls.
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

#include "learn/measure_table.h"

namespace velk {
namespace {

constexpr int kMaxTextLength = 255;

struct Choice {
  int id;        ///< control number
  QString text;  ///< button text
  int value;     ///< what a click stores in the field
};

/// DMBox and LearnModeBox: one group of radio buttons over the OK button.
class ChoiceDialog final : public FixedDialog {
 public:
  ChoiceDialog(QWidget* parent, const QString& resource, const QString& caption, const QString& group,
               const std::vector<Choice>& choices, int checkedId, int& field)
      : FixedDialog(parent, resource, caption) {
    auto* box = new QGroupBox(group, this);
    auto* boxLayout = new QVBoxLayout(box);
    for (const Choice& c : choices) {
      auto* button = new QRadioButton(c.text, box);
      button->setObjectName(QStringLiteral("radio%1").arg(c.id));
      button->setChecked(c.id == checkedId);
      boxLayout->addWidget(button);
      // A click stores at once, also on the button already checked; moving
      // the check with the arrow keys stores too.
      const int value = c.value;
      connect(button, &QRadioButton::clicked, this, [&field, value] { field = value; });
      connect(button, &QRadioButton::toggled, this, [&field, value](bool on) {
        if (on) field = value;
      });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignHCenter);
  }
};

struct EditField {
  int id;              ///< control number of the edit box
  QString group;       ///< title of the group box around it
  std::string* text;   ///< the text it edits
};

/// SetLearnParamBox, RandomTestBox and SetParamBox: edit boxes in group
/// boxes down the left, OK on the right; the texts go back on OK.
class EditDialog final : public FixedDialog {
 public:
  EditDialog(QWidget* parent, const QString& resource, const QString& caption,
             std::vector<EditField> fields)
      : FixedDialog(parent, resource, caption), fields_(std::move(fields)) {
    auto* column = new QVBoxLayout;
    for (const EditField& f : fields_) {
      auto* box = new QGroupBox(f.group, this);
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QStringLiteral("edit%1").arg(f.id));
      edit->setMaxLength(kMaxTextLength);
      edit->setText(QString::fromStdString(*f.text));
      (new QVBoxLayout(box))->addWidget(edit);
      column->addWidget(box);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addWidget(MakeOkButton(), 0, Qt::AlignVCenter);
  }

  void accept() override {
    for (const EditField& f : fields_) {
      auto* edit = findChild<QLineEdit*>(QStringLiteral("edit%1").arg(f.id));
      *f.text = edit->text().left(kMaxTextLength).toStdString();
    }
    FixedDialog::accept();
  }

 private:
  std::vector<EditField> fields_;
};

/// AboutBox and ContactUs: lines of text over the OK button.
class InfoDialog final : public FixedDialog {
 public:
  InfoDialog(QWidget* parent, const QString& resource, const QString& caption, const QStringList& lines)
      : FixedDialog(parent, resource, caption) {
    auto* layout = new QVBoxLayout(this);
    for (const QString& line : lines) {
      auto* label = new QLabel(line, this);
      label->setTextFormat(Qt::PlainText);
      if (line == QStringLiteral("Velkarion")) {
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

FixedDialog::FixedDialog(QWidget* parent, const QString& resourceName, const QString& caption)
    : QDialog(parent) {
  setObjectName(resourceName);
  setWindowTitle(caption);
  setModal(true);
  // Wide enough that a title bar shows the whole caption beside its buttons.
  setMinimumWidth(QFontMetrics(font()).horizontalAdvance(caption) + 100);
}

QPushButton* FixedDialog::MakeOkButton() {
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  ok->setMinimumWidth(75);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  return ok;
}

std::unique_ptr<FixedDialog> MakeDistanceMeasureDialog(QWidget* parent, int& distanceMeasure) {
  // A value outside the table checks the last choice.
  const MeasureName* current = FindMeasure(distanceMeasure);
  const int checked = (current != nullptr ? *current : kMeasureNames.back()).dialogControl;
  std::vector<Choice> choices;
  for (const MeasureName& m : kMeasureNames) choices.push_back({m.dialogControl, QString::fromUtf8(m.dialogName), m.number});
  return std::make_unique<ChoiceDialog>(parent, QStringLiteral("DMBox"), QStringLiteral("Select Distance Measure"),
                                        QStringLiteral("Measure"), choices, checked, distanceMeasure);
}

std::unique_ptr<FixedDialog> MakeLearnModeDialog(QWidget* parent, int& learnMode) {
  return std::make_unique<ChoiceDialog>(
      parent, QStringLiteral("LearnModeBox"), QStringLiteral("Select Learning Mode"),
      QStringLiteral("Mode"),
      std::vector<Choice>{{1001, QStringLiteral("VELK-1"), 0}, {1003, QStringLiteral("VELK-2"), 1}},
      learnMode == 0 ? 1001 : 1003, learnMode);
}

std::unique_ptr<FixedDialog> MakeLearningParametersDialog(QWidget* parent, std::string& alpha,
                                                          std::string& delta, std::string& epsilon) {
  return std::make_unique<EditDialog>(parent, QStringLiteral("SetLearnParamBox"),
                                      QStringLiteral("Learning Parameters"),
                                      std::vector<EditField>{{1003, QStringLiteral("Alpha"), &alpha},
                                                             {1004, QStringLiteral("Delta"), &delta},
                                                             {1005, QStringLiteral("Epsilon"), &epsilon}});
}

std::unique_ptr<FixedDialog> MakeRandomTestDialog(QWidget* parent, std::string& partitionStart,
                                                  std::string& partitionEnd, std::string& partitionStep) {
  return std::make_unique<EditDialog>(
      parent, QStringLiteral("RandomTestBox"), QStringLiteral("Random Test Parameters"),
      std::vector<EditField>{{1003, QStringLiteral("Partition Start"), &partitionStart},
                             {1004, QStringLiteral("Partition End"), &partitionEnd},
                             {1005, QStringLiteral("Delta Stepsize"), &partitionStep}});
}

std::unique_ptr<FixedDialog> MakeBatchParameterDialog(QWidget* parent, std::string& maxRuns) {
  return std::make_unique<EditDialog>(
      parent, QStringLiteral("SetParamBox"), QStringLiteral("Batch Parameter"),
      std::vector<EditField>{{1003, QStringLiteral("Number of Batch Runs"), &maxRuns}});
}

std::unique_ptr<FixedDialog> MakeAboutDialog(QWidget* parent) {
  return std::make_unique<InfoDialog>(
      parent, QStringLiteral("AboutBox"), QStringLiteral("About VELK"),
      QStringList{QStringLiteral("The Velkarion developers"), QStringLiteral("Velkarion"),
                  QStringLiteral("Version 1.1"),
                  QStringLiteral("Free to use, copy and share, with its source")});
}

std::unique_ptr<FixedDialog> MakeContactDialog(QWidget* parent) {
  return std::make_unique<InfoDialog>(
      parent, QStringLiteral("ContactUs"), QStringLiteral("Questions & Comments"),
      QStringList{QStringLiteral("Got any questions, suggestions, or comments to make?"),
                  QStringLiteral("Just contact us!"), QString(),
                  QStringLiteral("The Velkarion developers"),
                  QStringLiteral("through the project's issue tracker"),
                  QStringLiteral("no postal address:"),
                  QStringLiteral("we answer every issue there"),
                  QStringLiteral("E-mail: see the project page"),
                  QStringLiteral("Web: the project page and its README")});
}

}  // namespace velk
