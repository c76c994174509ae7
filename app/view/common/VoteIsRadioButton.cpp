/*
 * Each setter stores its value and at once restyles the button's normal state. The option check
 * and the like mark both write the same image, so the later call wins, while the review state
 * changes only title and colour. Until a setter runs, the initial field values have no look
 * applied.
 */
#include "view/common/VoteIsRadioButton.h"

#include "platform/ui/Image.h"

// Values outside 1 to 3, 0 included, fall to the last picture.
void VoteIsRadioButton::setVoteBtnType(int32_t type) {
  voteBtnType_ = type;
  const char* picture = type == 1   ? "vote_xxicon_selected.png"
                        : type == 2 ? "vote_xxicon_default.png"
                        : type == 3 ? "vote_xxicon_danxuan_selected.png"
                                    : "vote_xxicon_danxuan_default.png";
  setImage(ui::Image::named(picture), ui::ControlStateNormal);
}

void VoteIsRadioButton::setIsDianZan(bool liked) {
  isDianZan_ = liked;
  const char* picture = liked ? "vote_dz_default.png" : "vote_dz_selected.png";
  setImage(ui::Image::named(picture), ui::ControlStateNormal);
}

void VoteIsRadioButton::setReviewProcessBtnType(int32_t type) {
  reviewProcessBtnType_ = type;
  if (type == 1) {
    setTitle(std::string("审核中"), ui::ControlStateNormal);
    setTitleColor(ui::Color::rgb255(0, 161, 221), ui::ControlStateNormal);
  } else if (type == 2) {
    setTitle(std::string("已采用"), ui::ControlStateNormal);
    setTitleColor(ui::Color::rgb255(0, 182, 91), ui::ControlStateNormal);
  } else {
    // Reached by 0 and unknown values too, not by one dedicated code.
    setTitle(std::string("未采用"), ui::ControlStateNormal);
    setTitleColor(ui::Color::rgb255(227, 0, 0), ui::ControlStateNormal);
  }
}
