// The shell's `pick` answers the picker on show: pictures from files (cropped square when the
// picker allows editing), a cancel, and messages for a missing picker or file.
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include "platform/shell/Shell.h"
#include "platform/ui/ImagePickerController.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pick_command_test {
namespace {

// Runs `pick` commands through a shell against pickers presented in a sandboxed window, with Picks
// as the delegate that records each answer. The order matters: no picker first, then the refused
// files while `taken` is still empty, then the photo, the cancel and the library picker, which
// shares the same delegate. The output stream is never cleared, so a check searches everything
// printed so far.
class Picks : public ui::ImagePickerControllerDelegate {
 public:
  std::vector<ui::ImageRef> taken, chosen;
  int cancels = 0;
  void imagePickerDidFinishPickingImage(ui::ImagePickerController&, const ui::ImageRef& image) override {
    taken.push_back(image);
  }
  void imagePickerDidFinishPickingAssets(ui::ImagePickerController&, const std::vector<ui::ImageRef>& images) override {
    // Replaces the earlier batch, whereas `taken` grows with each single pick.
    chosen = images;
  }
  void imagePickerDidCancel(ui::ImagePickerController&) override { ++cancels; }
};

TEST(PickCommand, AnswersThePickerOnShow) {
  testing_support::UiSandbox sb;
  testing_support::TempDir dir;
  const std::string photo = dir.file("photo.png");
  {
    std::ofstream out(photo, std::ios::binary);
    // The sides differ so that the square crop shows: from 40 by 30 the edited image is 30 by 30,
    // while the picked one keeps its width of 40.
    out << ui::Image::filled(40, 30, 0xff0000ff)->pngData();
  }
  std::ofstream(dir.file("note.txt")) << "not a picture";
  auto home = std::make_shared<ui::ViewController>();
  sb.window->setRootViewController(home);
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);

  shell.execute("pick " + photo);
  EXPECT_NE(out.str().find("pick: no camera or photo-library picker is on show"), std::string::npos);

  auto picks = std::make_shared<Picks>();
  auto camera = std::make_shared<ui::ImagePickerController>(ui::ImagePickerController::SourceType::Camera);
  camera->setDelegate(picks);
  camera->setAllowsEditing(true);
  home->presentViewController(camera, false);
  sb.loop.drain();
  shell.execute("pick " + dir.file("note.txt"));
  EXPECT_NE(out.str().find("note.txt is not a picture"), std::string::npos);
  // What never ends or may never be written (a device, a named pipe), a folder, and a file larger
  // than any picture are not read: each is a sentence, at once.
  const std::string fifo = dir.file("pipe");
  // Nothing opens this pipe for writing, so a blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir.file("huge.png");
  // resize_file needs an existing file, so an empty one is made first.
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, ui::Image::kMaxFileBytes + 1);  // sparse: nothing is written
  struct Case {
    std::string file, said;
  };
  for (const auto& c : {Case{"/dev/zero", "/dev/zero is no file"}, Case{fifo, fifo + " is no file"},
                        Case{dir.path(), dir.path() + " is no file"}, Case{huge, huge + " is larger than any picture"},
                        Case{dir.file("none.png"), dir.file("none.png") + " is missing"}}) {
    // Each expected text starts with its own path, so a message left by an earlier case cannot
    // satisfy the check.
    shell.execute("pick " + c.file);
    EXPECT_NE(out.str().find("pick: " + c.said), std::string::npos) << c.file << "\n" << out.str();
  }
  // Covers note.txt as well as the five cases above.
  EXPECT_TRUE(picks->taken.empty());
  shell.execute("pick " + photo);
  ASSERT_EQ(picks->taken.size(), 1u);
  EXPECT_EQ(picks->taken[0]->pixelWidth(), 40);
  ASSERT_TRUE(camera->editedImage());
  EXPECT_EQ(camera->editedImage()->pixelWidth(), 30);
  EXPECT_EQ(camera->editedImage()->pixelHeight(), 30);

  // Picks does not dismiss the picker, so it can still be cancelled after a pick; the test takes
  // it down itself.
  shell.execute("pick cancel");
  EXPECT_EQ(picks->cancels, 1);
  home->dismissViewController(false);
  sb.loop.drain();

  auto library = std::make_shared<ui::ImagePickerController>(ui::ImagePickerController::SourceType::PhotoLibrary);
  library->setDelegate(picks);
  library->setAllowsMultipleSelection(true);
  home->presentViewController(library, false);
  sb.loop.drain();
  // The same file named twice counts as two pictures, delivered in one batch.
  shell.execute("pick " + photo + " " + photo);
  EXPECT_EQ(picks->chosen.size(), 2u);
  EXPECT_FALSE(library->editedImage());
}

}  // namespace
}  // namespace pick_command_test
