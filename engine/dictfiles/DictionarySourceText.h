// The readable source form of the sample dictionaries (UTF-8 text):
//
//   dictionary id=1 domains=medical,biology      once, before the first entry (both optional)
//   @ heart attack                               an entry: the rest of the line is the headword
//   pos N p=120 idiom=almighty primed quoted hidden altonly nobegin noend nobeginend
//       base=take#1                              an inflected form: fine POS 1 of the first
//                                                entry "take" (1-based)
//   feat +P+ | - | -                             the three feature texts ("-" = none)
//   weights medical:30 biology:10                domain weights of the fine POS
//   tr {心臓発作} jpos=N p=0 id=3 they=human altonly sem="SUBJ human" transplant=... domains=medical
//
// "pos" opens a fine POS of the current entry; "feat", "weights" and "tr" belong to the last
// one. "#" starts a comment at the beginning of a line. Values with blanks are double-quoted.
//
// With "features=derived" on the dictionary line, a fine POS without a "feat" line takes the
// agreement features its part of speech and inflection give: a noun S3 (a capitalised one, a
// name, S3??+), an inflected noun P3; a verb's base form B0M, its -s form R3S, its -ing form
// G0M, and a regular -ed form two fine POSes, the past P0M and, after the entry's own fine
// POSes, the participle E0M (its PValue 512 lower: where both fit, the past is meant); an
// adjective or adverb P, its -er form C and -est form S. An irregular form (took, worse) must
// say its features, or the source is refused. Feature texts then name every part their
// category has ("#" for a part's defaults), since a part missing from a block passes every
// test the grammar makes on it.
#pragma once

#include "engine/dictfiles/DictionarySource.h"

#include <istream>
#include <stdexcept>
#include <string>

namespace dictfile {

// A source that does not parse: the message names the file and the line.
class DictionarySourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

SourceDictionary ParseDictionarySource(std::istream& in, const std::string& name);
SourceDictionary LoadDictionarySource(const std::string& path);

}  // namespace dictfile
