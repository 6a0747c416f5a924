// The check: targets at the centres of cells the calibration did not touch, the pen captured at
// each as a run captures it, and the distance from where the tables put it to where it was shown.
#include "calibration/check_run.h"

#include <cmath>
#include <optional>
#include <string>

#include "calibration/calibration_run.h"
#include "calibration/run_control.h"
#include "calibration/run_numbers.h"
#include "companion/cal_messages.h"
#include "core/debug_print.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "device/sensor_running.h"
#include "feedback/tones.h"
#include "platform/platform.h"
#include "points/decode_point.h"
#include "settings/hw_settings.h"
#include "tables/reference_grid.h"

namespace padlink {

namespace {

// The centre of cell `i` of `cells` between `from` and `to`, to the pixel.
int CellCentre(int from, int to, int cells, int i) {
    return static_cast<int>(std::lround(from + (i + 0.5) * (to - from) / cells));
}

// Shows one target and takes the pen there; Completed with the point filled in.
RunEnd CheckOne(bool companion, CheckPoint* point) {
    ToneOrWait(800, 200);
    if (companion) Plat().SendCalMessage(kCalMessage, point->x, point->y);
    if (DrawsTargets()) Plat().DrawCircle(point->x, point->y, TargetColour::Green);
    ResetChannel();
    Point sensor;
    const RunEnd captured = CapturePoint(&sensor);
    if (captured != RunEnd::Completed) return captured;
    if (const std::optional<Point> mapped = MapToScreen(sensor)) {
        point->mappedX = mapped->x;
        point->mappedY = mapped->y;
        point->error = std::hypot(point->mappedX - point->x, point->mappedY - point->y);
    } else {
        // Outside the tables: the pointer would not move there at all.
        point->mappedX = point->mappedY = -1.0;
        point->error = -1.0;
    }
    if (DrawsTargets()) Plat().DrawCircle(point->x, point->y, TargetColour::Black);
    ToneOrWait(500, 200);
    return RunEnd::Completed;
}

// The debug lines and the facts of a finished check: each point as "x,y,mappedX,mappedY,error",
// then the mean, the maximum and which point had it (from 1). A point the tables could not map
// counts as the maximum.
void ReportCheck(const std::vector<CheckPoint>& points) {
    if (points.empty()) return;
    double sum = 0.0;
    double max = 0.0;
    size_t worst = 0;
    std::string each;
    for (size_t k = 0; k < points.size(); ++k) {
        const CheckPoint& p = points[k];
        DebugPrintf("Check point %d at %d,%d: mapped to %.2f,%.2f, off by %.2f px",
                    static_cast<int>(k + 1), p.x, p.y, p.mappedX, p.mappedY, p.error);
        const double error = p.error < 0 ? 1e9 : p.error;
        sum += p.error < 0 ? 0.0 : p.error;
        if (error > max || k == 0) {
            max = error;
            worst = k;
        }
        if (k > 0) each += ' ';
        each += std::to_string(p.x) + "," + std::to_string(p.y) + "," + PixelFigure(p.mappedX) +
                "," + PixelFigure(p.mappedY) + "," + PixelFigure(p.error);
    }
    const double mean = sum / static_cast<double>(points.size());
    DebugPrintf("Check: mean %.2f px, max %.2f px at point %d", mean, points[worst].error,
                static_cast<int>(worst + 1));
    Plat().PublishFact("check-points", each);
    Plat().PublishFact("check-mean", PixelFigure(mean));
    Plat().PublishFact("check-max", PixelFigure(points[worst].error));
    Plat().PublishFact("check-max-point", std::to_string(worst + 1));
    Plat().PublishFact("last-check", "done");
}

void SayCheckStopped(RunEnd end) {
    if (end == RunEnd::Cancelled) {
        Plat().DebugOut("Check cancelled");
        Plat().Tell(Notice::Info, "check cancelled");
        Plat().PublishFact("last-check", "cancelled");
    } else {
        DebugPrintf("Check given up after %d s", runControl.CalTargetTimeout.load());
        Plat().Tell(Notice::Warning, "check given up: a target saw no pen in time");
        Plat().PublishFact("last-check", "given-up");
    }
}

}  // namespace

std::vector<CheckPoint> CheckTargets(int columns, int rows) {
    if (columns <= 0 || rows <= 0) {
        columns = grid.refNx - 1;
        rows = grid.refNy - 1;
    }
    std::vector<CheckPoint> points;
    if (columns <= 0 || rows <= 0) return points;
    const int left = grid.RefPixX[0];
    const int right = grid.RefPixX[grid.refNx - 1];
    const int top = grid.RefPixY[0];
    const int bottom = grid.RefPixY[grid.refNy - 1];
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            CheckPoint p;
            p.x = CellCentre(left, right, columns, column);
            p.y = CellCentre(top, bottom, rows, row);
            points.push_back(p);
        }
    }
    return points;
}

WorkerEnd CheckRun() {
    std::vector<CheckPoint> points =
        CheckTargets(runControl.checkColumns.load(), runControl.checkRows.load());
    const bool companion = Plat().FindCalWindow();
    if (companion) Plat().SendCalMessage(kCalMessage, kCalStart, 0);
    DebugPrintf("Start check: %d points", static_cast<int>(points.size()));
    Plat().KeepAwake();

    RunEnd end = RunEnd::Completed;
    for (CheckPoint& point : points) {
        end = CheckOne(companion, &point);
        if (end != RunEnd::Completed) break;
    }
    if (end == RunEnd::Completed && companion)
        Plat().SendCalMessage(kCalMessage, kCalTargetsDone, 0);
    if (companion) Plat().SendCalMessage(kCalMessage, kCalStored, 0);
    Plat().Repaint();
    if (end == RunEnd::Completed) {
        ReportCheck(points);
    } else {
        SayCheckStopped(end);
    }
    ForgetStopRequest();
    ResetChannel();
    PublishCheckEnded();
    return LetSensorRun();
}

}  // namespace padlink
