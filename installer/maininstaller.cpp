/*
 * Builds a small fixed-size window and carries out the installation from its Install button. The
 * constructor lays out the controls, connects the clicks and then fills in the source folder and
 * the default target. Install runs straight through on the GUI thread: target folder, file copy,
 * desktop lookup, launcher, close. A target folder or launcher that cannot be made ends the run
 * early with the window still open. The last two helpers exist twice: COM shell links on Windows,
 * a desktop entry elsewhere.
 */
#include "maininstaller.h"

#include "desktopentry.h"
#include "filecopy.h"
#include "targetfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#endif

namespace {

void showErrorBox(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// The form's face where it is installed, else a Japanese sans face that draws the same texts.
QFont formFont(int pixelHeight)
{
    QFont font;
    font.setFamilies({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("Noto Sans CJK JP") });
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points: the controls have fixed pixel sizes, and a point size would change with
    // the screen's DPI.
    font.setPixelSize(pixelHeight);
    return font;
}

template<typename Control>
Control *place(
    Control *control, const char *name, int left, int top, int width, int height, int fontHeight)
{
    control->setObjectName(QLatin1StringView(name));
    control->setGeometry(left, top, width, height);
    control->setFont(formFont(fontHeight));
    return control;
}

// The form's face draws kana narrower than the fallback face; where a label's text would be cut
// off at its width, the font is condensed just enough to show it whole at the same height.
void fitText(QLabel *label)
{
    QFont font = label->font();
    const int needed = QFontMetrics(font).horizontalAdvance(label->text());
    if (needed <= label->width())
        return;
    // A label 167 wide whose text needs 200 starts at 100 * 167 / 200 = 83 percent. Text width
    // does not follow the stretch exactly, so each step is measured again. 51 is the last value
    // tried and stays even if the text is still too wide.
    for (int stretch = 100 * label->width() / needed; stretch > 50; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= label->width())
            break;
    }
    label->setFont(font);
}

} // namespace

// An empty ErrorBox, the default, is replaced by the real box here, so errorBox can be called
// without a check.
TForm1::TForm1(ErrorBox showError, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , errorBox(showError ? std::move(showError) : ErrorBox(showErrorBox))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vokaru  Installer"));
    setFixedSize(234, 129);
    setFont(formFont(12));
    // The face colour of buttons as background; a Button background role would turn the labels'
    // text colour into the button text colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    LabeledEdit1 = place(new QLineEdit(this), "LabeledEdit1", 16, 24, 172, 20, 12);
    // The edit's caption sits right above the field, three pixels apart.
    LabeledEdit1Label = place(new QLabel(QStringLiteral("インストール先を入力してください"), this),
        "LabeledEdit1Label", 16, 24 - 3 - 12, 167, 12, 12);
    LabeledEdit1Label->setBuddy(LabeledEdit1);
    Label1 = place(new QLabel(QStringLiteral("Vokaru.exeをインストールしますか？"), this), "Label1",
        16, 56, 206, 13, 13);
    Button1
        = place(new QPushButton(QStringLiteral("Install"), this), "Button1", 32, 81, 75, 25, 15);
    Button2 = place(new QPushButton(QStringLiteral("Close"), this), "Button2", 121, 81, 75, 25, 15);
    Label2 = place(new QLabel(QStringLiteral("Sorakumo"), this), "Label2", 74, 112, 98, 13, 13);
    // Must follow place(), which sets the font and width that fitText measures.
    for (QLabel *label : { LabeledEdit1Label, Label1, Label2 })
        fitText(label);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label2->setPalette(blue);

    // Tab goes from Install to Close to the path field, although the field was created first.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, LabeledEdit1);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });

    // Comes last because it writes into LabeledEdit1, which must exist by then.
    OnCreate(this);
}

void TForm1::OnCreate(QObject *)
{
    SrcPath = QCoreApplication::applicationDirPath() + u'/';
    LabeledEdit1->setText(installer::defaultTarget());
}

void TForm1::Button1Click(QObject *)
{
    const QString typed = LabeledEdit1->text();
    const QString target = installer::absoluteFolder(typed);
    // The window stays open on failure, so the learner can correct the path; the message quotes
    // the text as typed, not the resolved folder.
    if (!installer::makeTargetFolder(target)) {
        errorBox(this, QGuiApplication::applicationDisplayName(),
            QStringLiteral("インストール先のフォルダを作成できません: %1").arg(typed));
        return;
    }
    installer::copyFiles(SrcPath, target);
    const QString desktop = GetDesktopDir();
    // The launcher points at the copy in the target folder, not at the program in SrcPath.
    if (!CreateShortCut(installer::joinPath(target, installer::mainProgramName()), desktop))
        return;
    close();
}

void TForm1::Button2Click(QObject *)
{
    close();
}

#ifdef Q_OS_WIN

QString TForm1::GetDesktopDir()
{
    // Zero-filled, so a failed folder lookup returns an empty string.
    wchar_t path[261] = {};
    PIDLIST_ABSOLUTE list = nullptr;
    if (SUCCEEDED(
            SHGetSpecialFolderLocation(reinterpret_cast<HWND>(winId()), CSIDL_DESKTOP, &list))) {
        SHGetPathFromIDListW(list, path);
        // The shell allocates the item list, and the caller has to free it.
        CoTaskMemFree(list);
    }
    return QString::fromWCharArray(path);
}

bool TForm1::CreateShortCut(const QString &FileName, const QString &SavePath)
{
    // Qt has started COM on this thread already; this only makes sure of it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    bool saved = false;
    // QueryInterface runs only once the link object exists. Failure of either call shows the box;
    // a failed save below only returns false.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
            reinterpret_cast<void **>(&link)))
        || FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        errorBox(this, QGuiApplication::applicationDisplayName(),
            QStringLiteral("ショートカットを作成できません"));
    } else {
        const QFileInfo program(FileName);
        const QString target = QDir::toNativeSeparators(FileName);
        QString workDir = QDir::toNativeSeparators(program.path());
        // "C:\Vokaru" gains a backslash, while a drive root such as "C:\" already ends in one.
        if (!workDir.endsWith(u'\\'))
            workDir += u'\\';
        const QString linkFile = QDir::toNativeSeparators(SavePath) + u'\\'
            + program.completeBaseName() + QStringLiteral(".lnk");
        // The strings are named locals so that the pointers from utf16() stay valid during the
        // calls. The first failing call skips the rest, so no link is saved with a missing target
        // or folder.
        saved = SUCCEEDED(link->SetPath(reinterpret_cast<LPCWSTR>(target.utf16())))
            && SUCCEEDED(link->SetWorkingDirectory(reinterpret_cast<LPCWSTR>(workDir.utf16())))
            && SUCCEEDED(file->Save(reinterpret_cast<LPCOLESTR>(linkFile.utf16()), FALSE));
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    // Only a successful CoInitializeEx may be balanced, and only after both interfaces are
    // released.
    if (SUCCEEDED(com))
        CoUninitialize();
    return saved;
}

#else

QString TForm1::GetDesktopDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool TForm1::CreateShortCut(const QString &FileName, const QString &SavePath)
{
    // Creates the desktop folder if needed; an empty SavePath gives false, without an error box.
    return installer::writeDesktopEntry(FileName, SavePath);
}

#endif
