/*
 * Keeps what an opener hands the page in one JSON object and shows it as text. recordInput stores
 * a value, then refreshInputsLabel rewrites the label from the whole object. Inputs may come
 * before the view loads: they are only stored then, and viewDidLoad shows them once it has made
 * the label.
 */
#include "support/StandInController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"

StandInController::StandInController(std::string nibName, std::string title, Chrome chrome)
    : BaseViewController(std::move(nibName)), pageTitle_(std::move(title)), chrome_(chrome) {}

void StandInController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The constructor only stores the title; the base class gets it here, or a later one given
  // through setTitle.
  setTitle(pageTitle_);
  // The opener sets isFromCounty before the page is shown.
  if (chrome_ == Chrome::SideMenuRoot && !isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
  auto* root = view();
  // A page, not a hole: the window behind it is black.
  root->setBackgroundColor(ui::Color::white());
  inputsLabel_ = std::make_shared<ui::Label>(ui::Rect(10, 10, root->bounds().size.width - 20, 0));
  inputsLabel_->setTag(kInputsLabelTag);
  inputsLabel_->setNumberOfLines(0);
  inputsLabel_->setFont(ui::Font::systemFont(14));
  root->addSubview(inputsLabel_);
  refreshInputsLabel();
}

void StandInController::setTitle(const std::string& title) {
  pageTitle_ = title;
  BaseViewController::setTitle(title);
}

std::string StandInController::inputsText() const {
  std::string text;
  for (const auto& [name, value] : inputs_.items()) {
    if (!text.empty()) text += "\n";
    // Texts go in bare, as dump() would quote them: "a" gives `name: a`, true gives `name: true`.
    text += name + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
  }
  return text;
}

void StandInController::recordInput(const std::string& name, Json value) {
  // A name given again replaces its earlier value.
  inputs_[name] = std::move(value);
  refreshInputsLabel();
}

Json StandInController::describe(const std::shared_ptr<ContentModel>& item) {
  // Recorded as JSON null, so the label reads "null".
  if (!item) return nullptr;
  return Json{{"catid", item->catid.value_or("")},
              {"contentid", item->contentid.value_or("")},
              {"id", item->id.value_or("")},
              {"title", item->title.value_or("")}};
}

Json StandInController::describe(const std::shared_ptr<MenuModel>& menu) {
  if (!menu) return nullptr;
  return menu->name.value_or("");
}

void StandInController::refreshInputsLabel() {
  if (!inputsLabel_) return;
  inputsLabel_->setText(inputsText());
  inputsLabel_->sizeToFit();
}
