/*
 * Gives controls a spoken name. Combo boxes are also marked with a property, by which an
 * accessibility factory recognises them and supplies an interface that keeps name and value apart.
 */
#include "Quillmont/settings/qt/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace corvane {

namespace {

constexpr const char* namedProperty = "corvaneSpokenName";

// A picker that speaks its purpose as its name and its choice as its value, and opens its list.
class NamedPicker final : public QAccessibleWidget {
public:
    explicit NamedPicker(QComboBox* picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return picker()->accessibleName();
        if (kind == QAccessible::Value) return picker()->currentText();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            picker()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* picker() const { return static_cast<QComboBox*>(widget()); }
};

// Qt offers a factory each class name up the object's hierarchy. Answering only at QComboBox's own
// name still covers subclasses, and returning null leaves the object to Qt's other factories.
QAccessibleInterface* namedPickers(const QString& className, QObject* object) {
    auto* picker = qobject_cast<QComboBox*>(object);
    if (!picker || className != QLatin1String(QComboBox::staticMetaObject.className()) ||
        !picker->property(namedProperty).toBool())
        return nullptr;
    return new NamedPicker(picker);
}

} // namespace

void setSpokenName(QWidget& control, const QString& name) {
    if (auto* picker = qobject_cast<QComboBox*>(&control)) {
        // The static initialiser runs once, so the factory is installed with the first picker
        // named and not again.
        static const bool installed = [] {
            QAccessible::installFactory(namedPickers);
            return true;
        }();
        (void)installed;
        picker->setProperty(namedProperty, true);
    }
    // An equal name is not set again, which spares assistive technology a needless change notice.
    if (control.accessibleName() != name) control.setAccessibleName(name);
}

} // namespace corvane
