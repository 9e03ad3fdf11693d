// ProgressReport over the progress page's own controls: the status line, the details
// list box and the progress bar, written by window messages from the worker's thread.
#pragma once

#include "engine/progress_report.h"
#include "wizard/wizard_worker.h"

namespace installer {

class PageProgressReport : public ProgressReport {
 public:
  PageProgressReport(HWND status_line, HWND details_list, HWND progress_bar, HWND owner)
      : status_line_(status_line),
        details_list_(details_list),
        progress_bar_(progress_bar),
        owner_(owner) {}
  // The wizard's progress page; the frame it sits in owns the worker's message boxes.
  explicit PageProgressReport(const ProgressControls& page)
      : PageProgressReport(page.status_line, page.details_list, page.progress_bar,
                           GetParent(page.page)) {}

  void detail_line(const char* text) override;
  // The bar's range is 16 bits wide: a larger upper bound is held at 0xFFFF.
  void set_range(uint32_t upper) override;
  void set_position(uint32_t position) override;
  void advance(uint32_t amount) override;
  HWND owner() override { return owner_; }

 private:
  HWND status_line_;
  HWND details_list_;
  HWND progress_bar_;
  HWND owner_;
};

// The wizard's worker that runs `Work` reporting into the progress page it is given.
template <bool (*Work)(ProgressReport&)>
WizardWorker page_worker() {
  WizardWorker worker;
  worker.run = [](const ProgressControls& page, void*) {
    PageProgressReport report(page);
    return Work(report);
  };
  return worker;
}

}  // namespace installer
