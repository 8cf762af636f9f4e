#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace vocab {

// Capacity of the word table and of the missed-word table.
inline constexpr int kMaxRows = 10000;

// A fixed table of texts, rows and columns numbered from 1 (index 0 unused).
template <int Cols>
class TextTable
{
public:
    explicit TextTable(int rows) : rows_(rows), cells_(std::size_t(rows + 1) * (Cols + 1)) {}

    QString &operator()(int row, int col) { return cells_[index(row, col)]; }
    const QString &operator()(int row, int col) const { return cells_[index(row, col)]; }
    int rows() const { return rows_; }

private:
    std::size_t index(int row, int col) const
    {
        Q_ASSERT(row >= 1 && row <= rows_ && col >= 1 && col <= Cols);
        return std::size_t(row) * (Cols + 1) + col;
    }

    int rows_;
    std::vector<QString> cells_;
};

// How a list file was stored: read by its byte-order mark, written back the same way.
enum class FileEncoding { CodePage, Utf8, Utf16LE, Utf16BE };

// The list under test, in memory.
struct WordTables
{
    // Columns: 1 English, 2 Japanese, 3 correct flag ("0"/"1"), 4 test mark ("0"/"1"/"2").
    TextTable<4> Htango{kMaxRows};
    // Columns: 1 English, 2 Japanese, 3 fixed flag "0", 4 drawn mark, 5 row in Htango.
    TextTable<5> Htango2{kMaxRows};
    int Hmax = 0;
    int Hmax2 = 0;
    // Htest[q][1], q = 1..10: the Htango row of question q. Columns 2 and 3 stay 0.
    std::array<std::array<int, 4>, 11> Htest{};
    // H[0] the word asked, H[1..3] the distractors.
    std::array<int, 4> H{};
    // Fields of the last split line; element 0 stays empty.
    QStringList CutF;
    // Encoding the list was read in, so that the write-back keeps it.
    FileEncoding encoding = FileEncoding::CodePage;
};

} // namespace vocab
