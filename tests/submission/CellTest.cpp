/*
 * Checks one upload cell without the editor around it: how its texts, overlay, pause flag, image
 * and wobble follow the FileUploadModel it is given. The fixture builds a model, loads a cell from
 * its interface file and fills it with updateCell; tests then drive the cell through its own
 * methods and read its views. Cell and model are shared state in both directions, since finishing
 * the cell also writes the model's status. The height test needs no cell and calls a static
 * function.
 */
#include "submission/SubmissionWorld.h"

#include "platform/ui/Nib.h"

namespace submission_test {

class UploadStatusCellTest : public SubmissionWorld {
 protected:
  // Each call replaces the fixture's model, so `model` belongs to the cell loaded last; an earlier
  // cell can no longer be checked through it.
  std::shared_ptr<UploadStatusCell> load(int32_t status, int64_t size = 2048, float percent = 0) {
    auto loaded = ui::Nib::loadFirst<UploadStatusCell>(UploadStatusCell::kInterfaceFile);
    EXPECT_TRUE(loaded);
    model = std::make_shared<FileUploadModel>();
    model->fileType = 1;
    model->filePath = "imageDirectory/none.jpg";
    model->taskId = "1700000000000001";
    model->status = status;
    model->fileSize = size;
    model->percent = percent;
    loaded->updateCell(model, nullptr, false);
    return loaded;
  }
  FileUploadModelRef model;
};

TEST_F(UploadStatusCellTest, TheOverlayFollowsTheStatusAndATapPausesOrResumes) {
  struct Case {
    int32_t status;
    const char* text;
    // Expected isPause() after showUploadStatus and before the tap; true means the next tap starts
    // the task.
    bool pauseAfter;
  };
  for (auto c : std::initializer_list<Case>{{1, "点击上传", true},
                                            {2, "点击暂停", false},
                                            {3, "点击继续", true},
                                            {4, "已完成", false},
                                            {5, "失败 点击重试", true}}) {
    auto cell = load(c.status);
    EXPECT_TRUE(cell->statusView->isHidden());
    cell->showUploadStatus();
    EXPECT_FALSE(cell->statusView->isHidden());
    EXPECT_EQ(cell->statusLabel->text(), c.text) << c.status;
    EXPECT_EQ(cell->isPause(), c.pauseAfter) << c.status;
    if (c.status == 4) {
      EXPECT_EQ(cell->fileSizeLabel->text(), "");
    }
    // A tap: a task that waits, is paused or failed goes (again); one that runs pauses.
    cell->startOrPause();
    // Status 2 shows with pauseAfter false, so its tap pauses and the text becomes "点击继续"; status
    // 1 has it true and becomes "点击暂停". Status 4 ignores the tap.
    const char* afterTap = c.status == 4 ? "已完成" : c.pauseAfter ? "点击暂停" : "点击继续";
    EXPECT_EQ(cell->statusLabel->text(), afterTap) << c.status;
  }
  // A failure turns the next tap into a resume.
  auto cell = load(2);
  cell->showUploadStatus();
  cell->showErrorStatus();
  EXPECT_EQ(cell->statusLabel->text(), "失败 点击重试");
  cell->startOrPause();
  EXPECT_EQ(cell->statusLabel->text(), "点击暂停");
  cell->startOrPause();
  EXPECT_EQ(cell->statusLabel->text(), "点击继续");
  cell->showFinishStatus();
  // The cell records the finish in the shared model, and the tap that follows must not restart the
  // task.
  EXPECT_EQ(model->status, 4);
  cell->startOrPause();
  EXPECT_EQ(cell->statusLabel->text(), "已完成");
  sb.loop.drain();
}

TEST_F(UploadStatusCellTest, ThePercentageNeverGoesDownAndSizesSwitchToMegabytesAboveOneMebibyte) {
  auto cell = load(2, 1, 0);
  EXPECT_EQ(cell->percentLabel->text(), "0%");
  cell->updatePercent(0.6f);
  // No showUploadStatus call came before: updatePercent reveals the overlay by itself.
  EXPECT_FALSE(cell->statusView->isHidden());
  cell->updatePercent(0.5f);
  EXPECT_EQ(cell->percentLabel->text(), "60%");
  // 0.996 gives 99.6, which is rounded to 100; cutting off the fraction would show 99%.
  cell->updatePercent(0.996f);
  EXPECT_EQ(cell->percentLabel->text(), "100%");

  struct Case {
    int64_t bytes;
    const char* text;
  };
  // The limit itself stays in kilobytes: 1048576 / 1024 is 1024.0KB, while one byte more is
  // divided by 1048576 and shows 1.0M.
  for (auto c :
       std::initializer_list<Case>{{1048576, "1024.0KB"}, {1048577, "1.0M"}, {512, "0.5KB"}, {3145728, "3.0M"}})
    EXPECT_EQ(load(1, c.bytes)->fileSizeLabel->text(), c.text) << c.bytes;
}

TEST_F(UploadStatusCellTest, AVideoShowsItsThumbnailAndBadgeAndDeleteModeWobbles) {
  auto info = recording("clip", 100);
  auto cell = load(1);
  auto video = std::make_shared<FileUploadModel>();
  video->fileType = 2;
  video->filePath = "videoDirectory/clip/clip.mp4";
  cell->updateCell(video, nullptr, false);
  EXPECT_FALSE(cell->videoBsImageView->isHidden());
  EXPECT_EQ(UploadStatusCell::thumbnailPath(*video->filePath), "videoDirectory/clip/clip.jpg");
  // updateCell has now run twice on this cell, so a count of one also catches a refill that stacks
  // image views. It must hold before element 0 is read.
  ASSERT_EQ(cell->imgCollView->subviews().size(), 1u);
  auto* zoom = dynamic_cast<AutoZoomImageView*>(cell->imgCollView->subviews()[0].get());
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(zoom->imageView()->image());
  EXPECT_EQ(zoom->imageView()->image()->pixelWidth(), 8);

  cell->shake();
  EXPECT_FALSE(cell->deleteBsImageView->isHidden());
  auto wobble = cell->layer().animationForKeyForTesting("shakeAnimation");
  ASSERT_TRUE(wobble);
  EXPECT_TRUE(wobble->autoreverses);
  EXPECT_TRUE(wobble->repeatsForever());
  EXPECT_DOUBLE_EQ(wobble->duration, 0.2);
  // Filling again hides the badge but leaves the wobble; only unShake ends it.
  cell->updateCell(video, nullptr, false);
  EXPECT_TRUE(cell->deleteBsImageView->isHidden());
  EXPECT_TRUE(cell->layer().animationForKeyForTesting("shakeAnimation"));
  cell->unShake();
  EXPECT_FALSE(cell->layer().animationForKeyForTesting("shakeAnimation"));

  // The picture box: a third of the width less 10, in the ratio 1.162.
  EXPECT_EQ(cell->imgCollView->frame().width(), std::floor(375.0 / 3 - 10));
  // The height comes from the width already rounded down: 375 / 3 - 10 is 115, and 115 / 1.162 is
  // about 98.97, so 98.
  EXPECT_EQ(cell->imgCollView->frame().height(), std::floor(std::floor(375.0 / 3 - 10) / 1.162));
}

TEST(UploadStatusCellHeightTest, TheHeightFollowsTheScreenClass) {
  for (auto [resolution, height] :
       std::initializer_list<std::pair<unsigned, int>>{{1, 100}, {2, 100}, {3, 114}, {4, 124}})
    EXPECT_EQ(UploadStatusCell::heightForResolution(resolution), height) << resolution;
}

}  // namespace submission_test
