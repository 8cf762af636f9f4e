#pragma once

#include <QByteArrayList>
#include <QList>
#include <QString>

#include <memory>

namespace speech {

// Open JTalk's analysis of written Japanese with its MeCab dictionary: the words of a
// text with their pronunciations, and the labels its voices are synthesized from. The
// dictionary is loaded once, at the first text or at load(). One text at a time; not
// for two threads at once.
class OpenJTalkAnalysis
{
public:
    struct Word
    {
        QString surface;
        QString pronunciation; // katakana as said; a mark keeps its written form
    };

    // dictionary: the folder of sys.dic, matrix.bin, char.bin and unk.dic.
    explicit OpenJTalkAnalysis(QString dictionary);
    ~OpenJTalkAnalysis();
    OpenJTalkAnalysis(const OpenJTalkAnalysis &) = delete;
    OpenJTalkAnalysis &operator=(const OpenJTalkAnalysis &) = delete;

    QString dictionary() const { return dictionary_; }
    // Throws SpeechError naming the dictionary's file by its full path and the reason
    // when it is missing, unreadable or broken.
    void load();
    // The words of text, one sentence, as Open JTalk says them (numbers, long vowels and
    // particles resolved). Throws SpeechError as load() does.
    QList<Word> words(const QString &text);
    // The full-context labels of text for an HTS voice; the two silences alone where
    // there is nothing to say. Throws SpeechError as load() does.
    QByteArrayList labels(const QString &text);

private:
    struct Library;
    void analyse(const QString &text);
    void refresh();

    QString dictionary_;
    std::unique_ptr<Library> library_;
};

// A Japanese text in katakana as Open JTalk's analysis says it, for an engine without a
// kanji dictionary: numbers read, marks and pauses one "、", Latin words as they are.
// Uses one analysis for the process, with the installed dictionary; where that cannot be
// loaded, the text comes back as it is. Safe from any thread.
QString kanaReading(const QString &text);

// Loads the dictionary of kanaReading now rather than at its first text. Blocks; safe
// from any thread.
void prepareKanaReading();

} // namespace speech
