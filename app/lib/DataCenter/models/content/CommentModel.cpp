/*
 * Maps a comment's plain fields through a table and turns its HTML text into a list of parts. The
 * text has no table entry, because initWithDictionary() builds the parts from it after the base
 * class has read the dictionary. The parser consumes the text from the front, one quote per pass,
 * and adds the commenter's own words last.
 */
#include "lib/DataCenter/models/content/CommentModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "platform/foundation/Text.h"

const ModelFields<CommentModel>& CommentModel::fields() {
  using M = CommentModel;
  static const ModelFields<M> table("CommentModel", {
                                                        {"id", &M::id},
                                                        {"commentid", &M::commentid},
                                                        {"direction", &M::direction},
                                                        {"support", &M::support},
                                                        {"userid", &M::userid},
                                                        {"reply", &M::reply},
                                                        {"avatar", &M::avatar},
                                                        {"ip", &M::ip},
                                                        {"username", &M::username},
                                                        {"siteid", &M::siteid},
                                                        {"status", &M::status},
                                                        {"creat_at", &M::creat_at},
                                                        {"create_time", &M::create_time},
                                                        {"phpssouid", &M::phpssouid},
                                                    });
  return table;
}
template class ModelFields<CommentModel>;

void CommentModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // A comment without a text still has its one own-text part, empty.
  std::string text;
  // Only a scalar is taken as text; a missing key, null, object or array leaves it empty, and the
  // parser then returns one empty part.
  if (dictionary.is_object())
    if (auto it = dictionary.find("content");
        it != dictionary.end() && !it->is_null() && !it->is_object() && !it->is_array())
      text = foundation::jsonText(*it);
  content = htmlToComments(text);
}

std::string CommentModel::deleteReleseStr(const std::string& text) {
  if (!foundation::endsWith(text, "release")) return text;
  // The suffix check above guarantees that find() succeeds. The cut is at the first occurrence, so
  // "Annrelease" becomes "Ann".
  return text.substr(0, text.find("release"));
}

std::vector<CommentPart> CommentModel::htmlToComments(const std::string& text) {
  static const std::string kOpen = "<span class=\"blue f12\">";
  static const std::string kLineEnd = "</span>";
  static const std::string kQuoteEnd = "</div>";
  static const std::string kOwn = "<span></span>";
  std::string s = foundation::replaceAllCaseInsensitive(text, "<pre>", "");
  s = foundation::replaceAllCaseInsensitive(s, "</pre>", "");
  std::vector<CommentPart> parts;
  int64_t k = 0;
  // Each pass replaces s with what follows the quote it has read, so the opening tag just matched
  // is gone and the loop ends. Anything before that tag is dropped.
  for (size_t open = s.find(kOpen); open != std::string::npos; open = s.find(kOpen)) {
    const size_t lineStart = open + kOpen.size();
    size_t lineEnd = s.find(kLineEnd, lineStart);
    if (lineEnd == std::string::npos) lineEnd = s.size();
    const std::string line = s.substr(lineStart, lineEnd - lineStart);
    // The author is what stands before the separator: "Ann 于 2015" gives "Ann". Without a
    // separator the whole line is the name.
    auto pieces = foundation::split(line, " 于 ");
    std::string name = pieces.size() >= 2 ? pieces[0] : line;
    name = deleteReleseStr(name);
    std::string r = s.substr(lineEnd);
    // The remainder starts with the closing span tag, 7 characters to skip, or is empty when that
    // tag was missing; the minimum keeps substr() within range.
    const size_t bodyStart = std::min(r.size(), kLineEnd.size());
    std::string quote;
    if (size_t end = r.find(kQuoteEnd); end != std::string::npos && end >= bodyStart) {
      quote = r.substr(bodyStart, end - bodyStart);
      s = r.substr(end + kQuoteEnd.size());
    } else {
      quote = r.substr(bodyStart);
      s = r;
    }
    parts.push_back({name, quote, k++});
  }
  // With the empty span marker, the own text is what follows it. A plain comment has no marker and
  // is kept whole, as received.
  if (size_t own = s.find(kOwn); own != std::string::npos)
    parts.push_back({"", s.substr(own + kOwn.size()), std::nullopt});
  else
    parts.push_back({"", text, std::nullopt});
  return parts;
}
