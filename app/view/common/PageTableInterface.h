#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

// The interface file of a screen that is one table over the whole page: a page-sized root of the
// given colour holding the table, which becomes the screen's `tableView` outlet with the screen
// as its data source and delegate.
template <class Page>
ui::Nib::Objects pageTableInterfaceOn(ui::Responder* owner, const ui::Color& background) {
  const ui::Rect bounds = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(bounds);
  root->setBackgroundColor(background);
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, bounds.width(), bounds.height()));
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  if (auto* page = dynamic_cast<Page*>(owner)) {
    page->tableView = table;
    table->setDataSource(page);
    table->setTableDelegate(page);
  }
  return {root};
}

// The same on a white page, as an interface file's builder.
template <class Page>
ui::Nib::Objects pageTableInterface(ui::Responder* owner) {
  return pageTableInterfaceOn<Page>(owner, ui::Color::white());
}
