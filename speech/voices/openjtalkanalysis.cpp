#include "voices/openjtalkanalysis.h"

#include "speaker.h"
#include "speechchoice.h"
#include "voices/openjtalkfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
// Before Open JTalk's headers, whose MeCab defines BOOL as a macro.
#include <windows.h>
#endif

// Open JTalk's headers use one another's types without including them: in this order.
// clang-format off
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
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace speech {

namespace {

// The C library's reason for error, in the user's language.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isKatakana(QChar c)
{
    return (c >= u'ァ' && c <= u'ヺ') || c == u'ー';
}

bool isLatin(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

struct OpenJTalkAnalysis::Library
{
    Mecab mecab;
    NJD njd;
    JPCommon jpcommon;

    Library()
    {
        Mecab_initialize(&mecab);
        NJD_initialize(&njd);
        JPCommon_initialize(&jpcommon);
    }
    ~Library()
    {
        Mecab_clear(&mecab);
        NJD_clear(&njd);
        JPCommon_clear(&jpcommon);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
};

OpenJTalkAnalysis::OpenJTalkAnalysis(QString dictionary)
    : dictionary_(std::move(dictionary))
{ }

OpenJTalkAnalysis::~OpenJTalkAnalysis() = default;

void OpenJTalkAnalysis::load()
{
    if (library_)
        return;
    const QFileInfo folder(dictionary_);
    if (!folder.exists())
        throw SpeechError(QStringLiteral("辞書 %1 がありません").arg(dictionary_));
    if (!folder.isDir())
        throw SpeechError(QStringLiteral("辞書 %1 はフォルダーではありません").arg(dictionary_));
    // MeCab says nothing of why a dictionary does not load: each file is looked at first.
    for (const char *name : { "sys.dic", "matrix.bin", "char.bin", "unk.dic" }) {
        const QString path = QDir(folder.absoluteFilePath()).filePath(QString::fromLatin1(name));
        const QFileInfo info(path);
        if (!info.exists())
            throw SpeechError(QStringLiteral("辞書のファイル %1 がありません").arg(path));
        if (!info.isFile())
            throw SpeechError(
                QStringLiteral("辞書のファイル %1 は通常のファイルではありません").arg(path));
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            throw SpeechError(QStringLiteral("辞書のファイル %1 を読めません（%2）")
                                  .arg(path, errno ? systemReason(errno) : file.errorString()));
        }
    }
    const QByteArray path = openJTalkPath(dictionary_);
    if (path.isEmpty())
        throw SpeechError(QStringLiteral("辞書 %1 のパスを開けません").arg(dictionary_));
    auto library = std::make_unique<Library>();
    if (Mecab_load(&library->mecab, path.constData()) != TRUE) {
        throw SpeechError(QStringLiteral("辞書 %1 を読み込めません（辞書のファイルが壊れています）")
                              .arg(dictionary_));
    }
    library_ = std::move(library);
}

void OpenJTalkAnalysis::analyse(const QString &text)
{
    load();
    Library &l = *library_;
    // One sentence: Open JTalk reads a line as one.
    const QByteArray utf8 = QString(text).replace(u'\n', u' ').replace(u'\r', u' ').toUtf8();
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
}

void OpenJTalkAnalysis::refresh()
{
    JPCommon_refresh(&library_->jpcommon);
    NJD_refresh(&library_->njd);
    Mecab_refresh(&library_->mecab);
}

QList<OpenJTalkAnalysis::Word> OpenJTalkAnalysis::words(const QString &text)
{
    analyse(text);
    QList<Word> words;
    for (NJDNode *node = library_->njd.head; node; node = node->next) {
        const QString surface = QString::fromUtf8(NJDNode_get_string(node));
        QString pronunciation = QString::fromUtf8(NJDNode_get_pron(node));
        if (pronunciation.isEmpty() || pronunciation == u"*")
            pronunciation = surface;
        pronunciation.remove(u'’');
        words.append({ surface, pronunciation });
    }
    refresh();
    return words;
}

QByteArrayList OpenJTalkAnalysis::labels(const QString &text)
{
    analyse(text);
    Library &l = *library_;
    njd2jpcommon(&l.jpcommon, &l.njd);
    JPCommon_make_label(&l.jpcommon);
    QByteArrayList labels;
    char **features = JPCommon_get_label_feature(&l.jpcommon);
    for (int i = 0; i < JPCommon_get_label_size(&l.jpcommon); ++i)
        labels.append(QByteArray(features[i]));
    refresh();
    return labels;
}

namespace {

std::mutex sharedMutex;

OpenJTalkAnalysis &sharedAnalysis()
{
    static OpenJTalkAnalysis analysis(installedOpenJTalkDictionary());
    return analysis;
}

} // namespace

void prepareKanaReading()
{
    const std::lock_guard lock(sharedMutex);
    try {
        sharedAnalysis().load();
    } catch (const SpeechError &) {
        // kanaReading gives texts as they are then.
    }
}

QString kanaReading(const QString &written)
{
    if (!isJapaneseText(written))
        return written;
    // Full-width Latin letters and digits as their plain forms, half-width kana as
    // full-width ones.
    const QString text = written.normalized(QString::NormalizationForm_KC);
    QString kana;
    const auto pause = [&kana] {
        if (!kana.isEmpty() && !kana.endsWith(u'、'))
            kana += u'、';
    };
    const std::lock_guard lock(sharedMutex);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        const bool latin = isLatin(text[i]);
        // Words of a Latin phrase keep the spaces between them.
        const auto inStretch = [&](qsizetype k) {
            if (isLatin(text[k]))
                return latin;
            return latin && (text[k] == u' ' || text[k] == u'\'' || text[k] == u'-')
                && k + 1 < text.size() && isLatin(text[k + 1]);
        };
        while (end < text.size() && (inStretch(end) || (!latin && !isLatin(text[end]))))
            ++end;
        const QString part = text.mid(i, end - i);
        i = end;
        if (latin) {
            kana += part;
            continue;
        }
        QList<OpenJTalkAnalysis::Word> words;
        try {
            words = sharedAnalysis().words(part);
        } catch (const SpeechError &) {
            kana += part;
            continue;
        }
        for (const OpenJTalkAnalysis::Word &word : words) {
            // ヲ is said オ: an engine reading kana may say it "wo".
            if (std::all_of(word.pronunciation.cbegin(), word.pronunciation.cend(), isKatakana))
                kana += QString(word.pronunciation).replace(u'ヲ', u'オ');
            else if (word.pronunciation == u"？" || word.pronunciation == u"！")
                kana += word.pronunciation; // said with its own rise or stress
            else if (!word.pronunciation.trimmed().isEmpty())
                pause();
        }
    }
    while (kana.endsWith(u'、') || kana.endsWith(u' '))
        kana.chop(1);
    return kana;
}

} // namespace speech
