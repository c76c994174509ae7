#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class TVProgramModel;

// A category of the on-demand catalogue with the programme series under it.
class ChannelModel : public BaseModel {
  TV_MODEL_FIELDS(ChannelModel)

  // The generic mapping, then `children`: one series per dictionary element of the array, none
  // for anything else.
  void initWithDictionary(const Json& dictionary) override;
  // The same, moving what it keeps out of a dictionary the caller gives up.
  void initWithDictionary(Json&& dictionary);
  // The same straight from the object ahead in the text; none where the reading stopped. The
  // series are only counted here and made on the first call of children(): a catalogue of
  // thousands of series makes those of the categories someone looks at, not all of them.
  static std::shared_ptr<ChannelModel> read(foundation::JsonReader& reader);

  // The series, in order, as the generic mapping makes them (a value that does not fit its field
  // writes its failure line when the series are made).
  const std::vector<std::shared_ptr<TVProgramModel>>& children() const;
  // How many series there are, without making them.
  size_t childCount() const { return unreadChildren_.empty() ? children_.size() : unreadCount_; }

  model_mapping::Text catid, catname, full_path;

 private:
  mutable std::vector<std::shared_ptr<TVProgramModel>> children_;
  // The text of the list of series not made yet, and how many dictionaries it holds.
  mutable std::string unreadChildren_;
  size_t unreadCount_ = 0;
};
