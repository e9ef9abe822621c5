// KeywordTable: keyword tables whose index names cannot drift from their
// words.  A table listed once as ROW(name, "WORD") expands into both its
// enumeration (KV_KEYWORD_NAME) and its words (KV_KEYWORD_WORD); a class
// that names only some words of a table takes their indices from the words
// themselves with KeywordIndex, which fails the build for a word the table
// does not hold.
#ifndef KV_CORE_KEYWORDTABLE_H
#define KV_CORE_KEYWORDTABLE_H

#include <cstddef>
#include <stdexcept>

#define KV_KEYWORD_NAME(name, word) name,
#define KV_KEYWORD_WORD(name, word) word,

namespace keyword_table {

constexpr bool SameWord(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace keyword_table

// The index of word in table (which may end with a null or empty entry).
// Evaluated at compile time, a word that is not there does not compile.
template <std::size_t N>
constexpr int KeywordIndex(const char* const (&table)[N], const char* word) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] && *table[i] && keyword_table::SameWord(table[i], word)) return int(i);
    throw std::logic_error("no such word in this keyword table");
}

// Whether table opens with the three words every object reads itself, at
// the indices its base reads them (PROJECT, LOCAL_ORIGIN, REVERSED_XY).
template <std::size_t N>
constexpr bool OpensWithObjectWords(const char* const (&table)[N]) {
    return N > 3 && table[0] && table[1] && table[2] && keyword_table::SameWord(table[0], "PROJECT") &&
           keyword_table::SameWord(table[1], "LOCAL_ORIGIN") && keyword_table::SameWord(table[2], "REVERSED_XY");
}

#endif
