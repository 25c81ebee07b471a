// A field tells when its rules drop some of what an edit put in, so that a
// screen reader user, who hears the key, also hears that it was refused;
// edits the rules take whole or reshape, deletions and the program's own
// writes tell nothing.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <memory>
#include <string>

#include "widgets/input_formatters.h"
#include "widgets/input_rule_binding.h"
#include "widgets/text_holder.h"

namespace skyquill::testing {
namespace {

struct Edit {
  const char* rule;
  const char* before;
  const char* after;    // the field's text as the edit leaves it, before the rules
  const char* refused;  // nullptr: nothing told
};

std::unique_ptr<InputFormatter> makeRule(const std::string& name) {
  if (name == "squawk") return std::make_unique<SquawkInputFormatter>();
  if (name == "frequency") return std::make_unique<FrequencyInputFormatter>();
  return std::make_unique<AlphanumericInputFormatter>();
}

TEST(InputRuleRefusal, ToldOnlyWhenTheRulesDropWhatWasPutIn) {
  const Edit edits[] = {
      {"squawk", "12", "128", "8"},           // not an octal digit
      {"squawk", "1234", "12345", "5"},       // the fifth digit
      {"squawk", "12", "127", nullptr},       // taken
      {"squawk", "127", "12", nullptr},       // a deletion
      {"frequency", "118", "1185", nullptr},  // reshaped, nothing dropped
      {"frequency", "118.50", "118.50x", "x"},
      {"alphanumeric", "KEPEK", "KEPEK/", "/"},
      {"alphanumeric", "", "EDDF", nullptr},
  };
  QQmlEngine engine;
  for (const Edit& edit : edits) {
    const std::string where = std::string(edit.rule) + ": " + edit.before + " -> " + edit.after;
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nTextInput {}"), QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(field, nullptr) << component.errorString().toStdString();
    TextHolder holder;
    InputRuleBinding binding;
    std::unique_ptr<InputFormatter> rule = makeRule(edit.rule);
    QQmlListProperty<InputFormatter> rules = binding.rules();
    rules.append(&rules, rule.get());
    binding.setHolder(&holder);
    binding.setField(field.get());
    // The program's own write tells nothing.
    QSignalSpy refused(&binding, &InputRuleBinding::refused);
    holder.setText(QString::fromUtf8(edit.before));
    field->setProperty("cursorPosition", static_cast<int>(qstrlen(edit.before)));
    EXPECT_EQ(refused.count(), 0) << where;
    field->setProperty("text", QString::fromUtf8(edit.after));
    if (edit.refused == nullptr) {
      EXPECT_EQ(refused.count(), 0) << where;
    } else {
      ASSERT_EQ(refused.count(), 1) << where;
      EXPECT_EQ(refused.at(0).at(0).toString().toStdString(), edit.refused) << where;
    }
  }
}

}  // namespace
}  // namespace skyquill::testing
