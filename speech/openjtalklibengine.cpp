#include "openjtalklibengine.h"

#include "speaker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
// Before Open JTalk's headers, whose MeCab defines BOOL as a macro.
#include <windows.h>
#endif

// Open JTalk's headers use one another's types without including them: in this order.
// clang-format off
#include <HTS_engine.h>
#include <mecab.h>
#include <njd.h>
#include <jpcommon.h>
#include <text2mecab.h>
#include <mecab2njd.h>
#include <njd_set_pronunciation.h>
#include <njd_set_digit.h>
#include <njd_set_accent_phrase.h>
#include <njd_set_accent_type.h>
#include <njd_set_unvoiced_vowel.h>
#include <njd_set_long_vowel.h>
#include <njd2jpcommon.h>
// clang-format on

#include <algorithm>
#include <vector>

namespace speech {

namespace {

// Open JTalk and MeCab open their files through the C library's narrow names: on Windows
// that is the ANSI code page. A path that code page cannot spell (a user name in another
// script, say) is given by its short 8.3 form instead. Empty when neither names the file.
QByteArray narrowPath(const QString &path)
{
#ifdef Q_OS_WIN
    const auto ansi = [](const std::wstring &wide) -> QByteArray {
        BOOL lossy = FALSE;
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1,
            nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy)
            return QByteArray();
        QByteArray bytes(size, Qt::Uninitialized);
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, bytes.data(), size,
            nullptr, &lossy);
        bytes.chop(1); // the terminating NUL
        return lossy ? QByteArray() : bytes;
    };
    const std::wstring wide = QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
    if (QByteArray bytes = ansi(wide); !bytes.isEmpty())
        return bytes;
    std::wstring shortPath(MAX_PATH, L'\0');
    DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), DWORD(shortPath.size()));
    if (length > shortPath.size()) {
        shortPath.resize(length);
        length = GetShortPathNameW(wide.c_str(), shortPath.data(), DWORD(shortPath.size()));
    }
    if (length == 0 || length > shortPath.size())
        return QByteArray();
    shortPath.resize(length);
    return ansi(shortPath);
#else
    return QFile::encodeName(path);
#endif
}

} // namespace

struct OpenJTalkLibEngine::Library
{
    Mecab mecab;
    NJD njd;
    JPCommon jpcommon;
    HTS_Engine engine;

    Library()
    {
        Mecab_initialize(&mecab);
        NJD_initialize(&njd);
        JPCommon_initialize(&jpcommon);
        HTS_Engine_initialize(&engine);
    }
    ~Library()
    {
        Mecab_clear(&mecab);
        NJD_clear(&njd);
        JPCommon_clear(&jpcommon);
        HTS_Engine_clear(&engine);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
};

OpenJTalkLibEngine::Files OpenJTalkLibEngine::installedFiles()
{
    // The dictionary's files lie beside the program, not in a folder of their own: the
    // installer copies the program's folder without its subfolders.
    const QString dir = QCoreApplication::applicationDirPath();
    return { dir, dir + QStringLiteral("/nitech_jp_atr503_m001.htsvoice") };
}

OpenJTalkLibEngine::OpenJTalkLibEngine(Files files)
    : files_(std::move(files))
{ }

OpenJTalkLibEngine::~OpenJTalkLibEngine() = default;

QString OpenJTalkLibEngine::name() const
{
    return QStringLiteral("Open JTalk (%1)").arg(QFileInfo(files_.voice).completeBaseName());
}

void OpenJTalkLibEngine::load()
{
    if (library_)
        return;
    if (!QFileInfo(files_.voice).isFile())
        throw SpeechError(QStringLiteral("音声ファイル %1 がありません").arg(files_.voice));
    if (!QFileInfo(files_.dictionary + QStringLiteral("/sys.dic")).isFile())
        throw SpeechError(QStringLiteral("辞書 %1 がありません").arg(files_.dictionary));
    QByteArray dictionary = narrowPath(files_.dictionary);
    QByteArray voice = narrowPath(files_.voice);
    if (dictionary.isEmpty())
        throw SpeechError(QStringLiteral("辞書 %1 のパスを開けません").arg(files_.dictionary));
    if (voice.isEmpty())
        throw SpeechError(QStringLiteral("音声ファイル %1 のパスを開けません").arg(files_.voice));

    auto library = std::make_unique<Library>();
    if (Mecab_load(&library->mecab, dictionary.constData()) != TRUE)
        throw SpeechError(QStringLiteral("辞書 %1 を読み込めません").arg(files_.dictionary));
    char *voices[] = { voice.data() };
    if (HTS_Engine_load(&library->engine, voices, 1) != TRUE
        || qstrcmp(HTS_Engine_get_fullcontext_label_format(&library->engine), "HTS_TTS_JPN")
            != 0) {
        throw SpeechError(QStringLiteral("音声ファイル %1 を読み込めません").arg(files_.voice));
    }
    library_ = std::move(library);
}

Pcm OpenJTalkLibEngine::synthesize(const QString &text)
{
    load();
    Library &l = *library_;
    const int rate = int(HTS_Engine_get_sampling_frequency(&l.engine));
    const QByteArray utf8 = text.toUtf8();
    // text2mecab writes without a bound: each character becomes at most three times its
    // bytes (a half-width letter, one byte, becomes a full-width one, three).
    std::vector<char> analysed(std::size_t(utf8.size()) * 3 + 1);
    text2mecab(analysed.data(), utf8.constData());
    Mecab_analysis(&l.mecab, analysed.data());
    mecab2njd(&l.njd, Mecab_get_feature(&l.mecab), Mecab_get_size(&l.mecab));
    njd_set_pronunciation(&l.njd);
    njd_set_digit(&l.njd);
    njd_set_accent_phrase(&l.njd);
    njd_set_accent_type(&l.njd);
    njd_set_unvoiced_vowel(&l.njd);
    njd_set_long_vowel(&l.njd);
    njd2jpcommon(&l.jpcommon, &l.njd);
    JPCommon_make_label(&l.jpcommon);

    Pcm pcm { rate, {} };
    bool failed = false;
    // Two labels are the silences at the ends alone: nothing to say.
    if (JPCommon_get_label_size(&l.jpcommon) > 2) {
        if (HTS_Engine_synthesize_from_strings(&l.engine,
                JPCommon_get_label_feature(&l.jpcommon), JPCommon_get_label_size(&l.jpcommon))
            == TRUE) {
            const std::size_t n = HTS_Engine_get_nsamples(&l.engine);
            pcm.samples.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double x = HTS_Engine_get_generated_speech(&l.engine, i);
                pcm.samples.push_back(std::int16_t(std::clamp(x, -32768.0, 32767.0)));
            }
        } else {
            failed = true;
        }
        HTS_Engine_refresh(&l.engine);
    }
    JPCommon_refresh(&l.jpcommon);
    NJD_refresh(&l.njd);
    Mecab_refresh(&l.mecab);
    if (failed)
        throw SpeechError(QStringLiteral("音を作れません"));
    return pcm;
}

} // namespace speech
