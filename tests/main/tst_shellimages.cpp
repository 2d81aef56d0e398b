/*
 * Checks that each image the shell loads by name from its compiled-in resources opens as a pixmap
 * of the expected pixel size. The table below pairs each resource path with a size and feeds a
 * data-driven Qt Test. imageLoads_data turns every entry into one row tagged with its path, and
 * imageLoads runs once per row to load and measure the image. initTestCase runs once before any
 * row, so the resources are registered before the first lookup.
 */
#include "tests/support/testenvironment.h"

#include <QPixmap>
#include <QSize>

namespace {

// One expected image: where the shell finds it and how large it must be when loaded.
struct ResourceImage
{
    // A path starting with ":/", which Qt resolves inside the registered resources rather than on
    // disk. It also serves as the row's tag, so a failure report names the image.
    const char* name;
    // Width by height in pixels, compared exactly, so an image redrawn at another size fails its
    // row.
    QSize size;
};

// Every image the shell looks up by name: the toolbar buttons (width of the button x 24) with their
// hover or checked and disabled forms, the title bar buttons, the search box icon, the empty page's
// document, the tab close button and the window icon.
const ResourceImage resourceImages[] = {
    {":/img/btn_zoom_-single_-stretch_width_n 2.png", {42, 24}},
    {":/img/btn_zoom_-single_-stretch_width_n.png", {42, 24}},
    {":/img/btn_zoom_-single_-stretch_width_p.png", {42, 24}},
    {":/img/close.png", {16, 16}},
    {":/img/icons8-close-24.png", {24, 24}},
    {":/img/icons8-document-100.png", {100, 100}},
    {":/img/maximize-16.png", {16, 16}},
    {":/img/menu-16.png", {16, 16}},
    {":/img/minimize-16.png", {16, 16}},
    {":/img/pic_btn_-previous_n.png", {24, 24}},
    {":/img/pic_btn_-previous_n_2.png", {24, 24}},
    {":/img/pic_btn_-previous_p.png", {24, 24}},
    {":/img/pic_btn_bookmark_n.png", {42, 24}},
    {":/img/pic_btn_bookmark_n_2.png", {42, 24}},
    {":/img/pic_btn_bookmark_p.png", {42, 24}},
    {":/img/pic_btn_extract_image_n.png", {34, 24}},
    {":/img/pic_btn_extract_image_n_2.png", {34, 24}},
    {":/img/pic_btn_extract_image_p.png", {34, 24}},
    {":/img/pic_btn_first_n.png", {30, 24}},
    {":/img/pic_btn_first_n_2.png", {30, 24}},
    {":/img/pic_btn_first_p.png", {30, 24}},
    {":/img/pic_btn_grop_rota_left_n.png", {34, 24}},
    {":/img/pic_btn_grop_rota_left_n_2.png", {34, 24}},
    {":/img/pic_btn_grop_rota_left_p.png", {34, 24}},
    {":/img/pic_btn_grop_rota_right_n.png", {32, 24}},
    {":/img/pic_btn_grop_rota_right_n_2.png", {32, 24}},
    {":/img/pic_btn_grop_rota_right_p.png", {32, 24}},
    {":/img/pic_btn_grop_rotateo_left_n.png", {32, 24}},
    {":/img/pic_btn_grop_rotateo_left_n_2.png", {32, 24}},
    {":/img/pic_btn_grop_rotateo_left_p.png", {32, 24}},
    {":/img/pic_btn_grop_rotateo_right_n.png", {34, 24}},
    {":/img/pic_btn_grop_rotateo_right_n_2.png", {34, 24}},
    {":/img/pic_btn_grop_rotateo_right_p.png", {34, 24}},
    {":/img/pic_btn_last_n.png", {30, 24}},
    {":/img/pic_btn_last_n_2.png", {30, 24}},
    {":/img/pic_btn_last_p.png", {30, 24}},
    {":/img/pic_btn_next_n.png", {24, 24}},
    {":/img/pic_btn_next_n_2.png", {24, 24}},
    {":/img/pic_btn_next_p.png", {24, 24}},
    {":/img/pic_btn_page_continue_n.png", {34, 24}},
    {":/img/pic_btn_page_continue_n_2.png", {34, 24}},
    {":/img/pic_btn_page_continue_p.png", {34, 24}},
    {":/img/pic_btn_page_two_n.png", {34, 24}},
    {":/img/pic_btn_page_two_n_2.png", {34, 24}},
    {":/img/pic_btn_page_two_p.png", {34, 24}},
    {":/img/pic_btn_print_n.png", {42, 24}},
    {":/img/pic_btn_print_n_2.png", {42, 24}},
    {":/img/pic_btn_print_p.png", {42, 24}},
    {":/img/pic_btn_save_as_n.png", {34, 24}},
    {":/img/pic_btn_save_as_n_2.png", {34, 24}},
    {":/img/pic_btn_save_as_p.png", {34, 24}},
    {":/img/pic_btn_single_zoom_in_n.png", {30, 24}},
    {":/img/pic_btn_single_zoom_in_n_2.png", {30, 24}},
    {":/img/pic_btn_single_zoom_in_p.png", {30, 24}},
    {":/img/pic_btn_single_zoom_original_n.png", {34, 24}},
    {":/img/pic_btn_single_zoom_original_n_2.png", {34, 24}},
    {":/img/pic_btn_single_zoom_original_p.png", {34, 24}},
    {":/img/pic_btn_single_zoom_out_n.png", {34, 24}},
    {":/img/pic_btn_single_zoom_out_n_2.png", {34, 24}},
    {":/img/pic_btn_single_zoom_out_p.png", {34, 24}},
    {":/img/pic_btn_view1_n.png", {42, 24}},
    {":/img/pic_btn_view2_n.png", {42, 24}},
    {":/img/pic_btn_view2_n_2.png", {42, 24}},
    {":/img/search.png", {16, 16}},
    {":/img/icons/djvu_icon.ico", {256, 256}},
};

} // namespace

class TestShellImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this with imageLoads by name and calls imageLoads once for each row added
    // here.
    void imageLoads_data();
    void imageLoads();
};

// Runs once before the first test function, so every row can look up its image. A ":/" path that
// is not registered yields a null pixmap.
void TestShellImages::initTestCase()
{
    // The shell's resources live in a static library; the application starts them the same way.
    Q_INIT_RESOURCE(shell);
}

void TestShellImages::imageLoads_data()
{
    // Values streamed into each row must follow this column order: the name first, then the size.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const ResourceImage& image : resourceImages)
        QTest::newRow(image.name) << QString::fromUtf8(image.name) << image.size;
}

void TestShellImages::imageLoads()
{
    // QFETCH names and types must match the columns declared in imageLoads_data, or the fetch
    // fails at run time.
    QFETCH(QString, name);
    QFETCH(QSize, size);

    // A path that cannot be found or decoded leaves the pixmap null rather than throwing.
    const QPixmap pixmap(name);
    // Checked before the size so that a missing image reports as missing rather than as a 0x0 size
    // mismatch.
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), size);
}

ZELMORA_TEST_MAIN(TestShellImages)
#include "tst_shellimages.moc"
