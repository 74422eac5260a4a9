/*
 * Measures the same searches and edge maps on a quiet machine and then beside busy-looping
 * processes, and prints the times with their ratios. RunBusyRows builds a list of tasks, drops
 * those the filter rejects, times the rest quietly, then starts the load and times each again on
 * all threads and on one. The quiet pass has to come first, and the table is printed only after
 * the load has ended.
 */
#include "busy_rows.h"

#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "busy_load.h"
#include "contenders.h"
#include "scenes.h"
#include "timing.h"

namespace bench {
namespace {

// The closure refers to images held by RunBusyRows, so copying a task is cheap but it must not
// outlive them. The three times are medians in milliseconds.
struct Task {
  std::string name;
  std::function<std::size_t()> call;
  double quiet = 0, busy = 0, busyOne = 0;
};

double Median(int rounds, const std::function<std::size_t()>& call) {
  return TimeRounds(rounds, call, nullptr).oursMs;
}

}  // namespace

void RunBusyRows(const Options& options) {
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 5 : 11;
  const int processors = omp_get_num_procs();
  const Contender& ours = Ours();
  std::vector<Task> tasks;
  struct SizeCase {
    const char* name;
    int width, height;
  };
  const SizeCase sizes[] = {{"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};
  std::vector<Gray> scenes, templates;
  // The closures below keep references to elements of these vectors, so a push_back that
  // reallocated would leave them dangling. Two scenes and 2 x 4 = 8 templates fit the reserved
  // room; adding sizes beyond it needs larger numbers.
  scenes.reserve(4);
  templates.reserve(16);
  for (const SizeCase& size : sizes) {
    scenes.push_back(MakeScene(SceneKind::Photo, size.width, size.height, 1));
    const Gray& scene = scenes.back();
    for (int t : {8, 24, 64, 128}) {
      int x, y;
      TemplateSpot(SceneKind::Photo, size.width, size.height, t, x, y);
      templates.push_back(Crop(scene, x, y, t));
      const Gray& templ = templates.back();
      tasks.push_back(
          {std::string(size.name) + " search " + std::to_string(t) + "x" + std::to_string(t),
           [&scene, &templ, &ours] { return ours.searchPixels(scene, templ, 0.8); }});
    }
    tasks.push_back({std::string(size.name) + " edges 50/150",
                     [&scene, &ours] { return ours.edgesPixels(scene, 50, 150); }});
  }
  std::vector<Task> selected;
  for (Task& task : tasks)
    if (options.only.empty() || task.name.find(options.only) != std::string::npos)
      selected.push_back(task);

  ours.setThreads(0);
  for (Task& task : selected) task.quiet = Median(rounds, task.call);
  {
    // The block bounds the load's lifetime: its destructor kills and reaps the children at the
    // closing brace.
    const BusyLoad load(processors);
    for (Task& task : selected) {
      ours.setThreads(0);
      task.busy = Median(rounds, task.call);
      ours.setThreads(1);
      task.busyOne = Median(rounds, task.call);
    }
    // Back to the default count, as the last task left it at one thread.
    ours.setThreads(0);
  }

  std::printf(
      "busy machine: %d busy-looping processes beside the calls, OMP_WAIT_POLICY as found (%s); "
      "medians of %d rounds, milliseconds\n\n",
      processors, std::getenv("OMP_WAIT_POLICY") ? std::getenv("OMP_WAIT_POLICY") : "unset",
      rounds);
  std::printf("| %-28s | quiet all | busy all | busy 1 thr | busy / quiet | all / 1 thr, busy |\n",
              "task");
  std::printf(
      "|------------------------------|-----------|----------|------------|--------------|---------"
      "----------|\n");
  // With 4 ms quiet, 10 busy and 8 busy on one thread, the ratios are 2.50 and 1.25. A last column
  // above 1 means that under load all threads were slower than one.
  for (const Task& task : selected)
    std::printf("| %-28s | %9.2f | %8.2f | %10.2f | %12.2f | %17.2f |\n", task.name.c_str(),
                task.quiet, task.busy, task.busyOne, task.busy / task.quiet,
                task.busy / task.busyOne);
}

}  // namespace bench
