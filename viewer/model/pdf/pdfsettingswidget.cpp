/*
 * Shows the PDF back end's settings as a form whose controls start from the stored values, or from
 * defaults when a key is absent. Edits stay in the controls until saveSettings writes all four
 * keys. resetSettings only sets the controls back to the defaults, so the store changes only on a
 * later save.
 */
#include "viewer/model/pdf/pdfsettingswidget.h"

#include "viewer/model/pdf/pdfsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSettings>

namespace zelmora {

namespace {

QCheckBox* addCheckBox(QFormLayout* layout, const QString& label, bool checked)
{
    auto* checkBox = new QCheckBox(layout->parentWidget());
    checkBox->setChecked(checked);
    layout->addRow(label, checkBox);
    return checkBox;
}

} // namespace

// Members are initialised in declaration order, so m_layout already exists, with this widget as
// its parent, when addCheckBox uses it to parent and place each check box.
PdfSettingsWidget::PdfSettingsWidget(QSettings* settings, QWidget* parent)
    : SettingsWidget(parent)
    , m_settings(settings)
    , m_layout(new QFormLayout(this))
    , m_antialiasingCheckBox(addCheckBox(m_layout, tr("Antialiasing:"),
                                         settings->value(pdfAntialiasingKey, true).toBool()))
    , m_textAntialiasingCheckBox(
          addCheckBox(m_layout, tr("Text antialiasing:"),
                      settings->value(pdfTextAntialiasingKey, true).toBool()))
    , m_textHintingCheckBox(addCheckBox(m_layout, tr("Text hinting:"),
                                        settings->value(pdfTextHintingKey, false).toBool()))
    , m_backendComboBox(new QComboBox(this))
{
    m_backendComboBox->addItem(tr("Splash"));
    const int backend = settings->value(pdfBackendKey, 0).toInt();
    // The stored index is clamped to the items present: with Splash as the only item, a stored 3
    // or -1 both select index 0.
    m_backendComboBox->setCurrentIndex(qBound(0, backend, m_backendComboBox->count() - 1));
    m_layout->addRow(tr("Backend:"), m_backendComboBox);
}

void PdfSettingsWidget::saveSettings()
{
    m_settings->setValue(pdfAntialiasingKey, m_antialiasingCheckBox->isChecked());
    m_settings->setValue(pdfTextAntialiasingKey, m_textAntialiasingCheckBox->isChecked());
    m_settings->setValue(pdfTextHintingKey, m_textHintingCheckBox->isChecked());
    m_settings->setValue(pdfBackendKey, m_backendComboBox->currentIndex());
}

void PdfSettingsWidget::resetSettings()
{
    m_antialiasingCheckBox->setChecked(true);
    m_textAntialiasingCheckBox->setChecked(true);
    m_textHintingCheckBox->setChecked(false);
    m_backendComboBox->setCurrentIndex(0);
}

} // namespace zelmora
