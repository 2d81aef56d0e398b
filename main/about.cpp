/*
 * Builds the About dialog from its form, fills in the texts that change at run time, and wires the
 * More Info button to the product page in the current language.
 */
#include "main/about.h"

#include "common/productconstants.h"
#include "main/multilanguage.h"
#include "ui_about.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QUrl>

namespace {

constexpr QSize iconPixmapSize(80, 80);

} // namespace

About::About(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_About>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // Both placeholders are filled by one arg call; the year is read from the system date each
    // time the dialog is made.
    m_ui->lab_copyright->setText(tr("Copyright %1 %2 Varnholt. All rights reserved.")
                                     .arg(QStringLiteral("<font>&#169;</font>"),
                                          QString::number(QDate::currentDate().year())));
    // Taken at the dialog's device pixel ratio, so the 80 by 80 icon stays sharp on high-density
    // screens.
    m_ui->iconLabel->setPixmap(
        QGuiApplication::windowIcon().pixmap(iconPixmapSize, devicePixelRatioF()));
    m_ui->lab_product->setText(APPLICATION_NAME);
    m_ui->lab_version->setText(tr("Version %1").arg(PRODUCT_VERSION));

    connect(m_ui->btnMoreInfo, &QPushButton::clicked, this, [] {
        const QString address = MultiLanguage::instance()->localizedUrl(PRODUCT_PAGE_URL);
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
    });
}

About::~About() = default;

void showAboutDialog()
{
    // Deleted by exec itself once closed, as the dialog deletes itself on close.
    auto* const dialog = new About(QApplication::activeWindow());
    dialog->exec();
}
