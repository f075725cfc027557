// _gloamrest: the library's tools as Python sees them. The package's modules
// (gloamrest/*.py) shape them into dicts, DataFrames and spaces; matches run
// with the GIL released, so threads run them side by side.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <gloamrest/tools/MatchEnv.h>
#include <gloamrest/tools/Play.h>
#include <gloamrest/tools/Study.h>
#include <gloamrest/tools/ToolError.h>
#ifdef GLOAMREST_PYTHON_RENDER
#include "MatchEnvPicture.h"
#endif

namespace py = pybind11;
using namespace gloamrest::tools;

namespace {

// An environment and, once asked for, its picture: declared after it, so the
// picture lets go of the environment's frames before the environment goes.
struct BotEnv {
  explicit BotEnv(MatchEnvOptions options) : env(std::move(options)) {}
  MatchEnv env;
#ifdef GLOAMREST_PYTHON_RENDER
  std::unique_ptr<gloamrest::offscreen::MatchEnvPicture> picture;

  // Made on the first call and kept, so follow_frames and render work on the same picture. Without
  // an earlier follow_frames, the first render is what creates it.
  gloamrest::offscreen::MatchEnvPicture& Picture() {
    if (!picture) picture = std::make_unique<gloamrest::offscreen::MatchEnvPicture>(env);
    return *picture;
  }
#endif
};

#ifdef GLOAMREST_PYTHON_RENDER
constexpr const char* kNoRender = "";
#else
// Doubles as the message of the NotImplementedError that follow_frames and render raise in this
// build.
constexpr const char* kNoRender =
    "render() is unavailable: this gloamrest module was built without the window's drawing code "
    "(SDL2 and SDL2_ttf were not found when it was built); observations carry what a player sees instead";
#endif

// Builds Python objects, so the caller must hold the GIL; reset and step therefore release it only
// around the match itself. The zombies array has kMaxZombies rows however many zombies there are,
// which keeps its shape the same from step to step.
py::dict ObservationDict(const Observation& o) {
  py::array_t<float> zombies({static_cast<py::ssize_t>(Observation::kMaxZombies), py::ssize_t{4}});
  auto z = zombies.mutable_unchecked<2>();
  // A new array_t holds uninitialised memory, so it is cleared first. With two zombies, rows 0 and
  // 1 are then filled and the rows after them stay 0.
  for (py::ssize_t i = 0; i < z.shape(0); ++i)
    for (py::ssize_t j = 0; j < 4; ++j) z(i, j) = 0;
  for (std::size_t i = 0; i < o.zombies.size(); ++i) {
    z(i, 0) = o.zombies[i].x;
    z(i, 1) = o.zombies[i].y;
    // The array has one element type, so the kind travels as a float beside the coordinates.
    z(i, 2) = static_cast<float>(o.zombies[i].kind);
    z(i, 3) = o.zombies[i].distance;
  }
  py::array_t<float> grab(2);
  grab.mutable_at(0) = o.grabX;
  grab.mutable_at(1) = o.grabY;
  py::dict d;
  d["zombies"] = zombies;
  // Tells the filled rows from the padding: a row of zeros alone could also be read as a zombie at
  // the origin.
  d["zombie_count"] = static_cast<int>(o.zombies.size());
  d["health"] = o.health;
  d["skill_label"] = o.skillLabel;
  d["skill_stock"] = o.skillStock;
  d["wind"] = o.wind;
  d["grabbed"] = o.grabbed;
  d["grab_position"] = grab;
  d["time"] = o.time;
  return d;
}

}  // namespace

// The name must match the built extension's file name, because Python looks for an init function
// derived from it.
PYBIND11_MODULE(_gloamrest, m) {
  m.doc() = "Gloamrest's headless matches, studies and bot environment (the compiled part)";

  // The C++ sentence travels as it stands; bad options are the caller's values.
  py::register_exception_translator([](std::exception_ptr p) {
    // Rethrowing is how the stored exception gets a type to catch. Whatever is not a ToolError
    // leaves this function again, and pybind11 offers it to the next translator.
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ToolError& e) {
      // Refused becomes RuntimeError; BadOption and BadInput both become ValueError.
      if (e.kind == ToolError::Kind::Refused) PyErr_SetString(PyExc_RuntimeError, e.what());
      else PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  m.def(
      "play",
      [](const std::string& level, const std::string& mode, double seconds, std::uint32_t seed, double botSkill,
         std::optional<std::string> scenes, bool events) {
        PlayOptions o;
        o.level = level;
        o.mode = mode;
        o.seconds = seconds;
        o.seed = seed;
        o.botSkill = botSkill;
        o.sceneDir = std::move(scenes);
        o.events = events;
        // Declared outside the block so that the result outlives it: the tuple below is made of
        // Python objects and has to wait until the GIL is held again.
        PlayOutput out;
        {
          // The arguments are C++ values by now, so no Python object is touched while the GIL is
          // free. If Play throws, leaving the block takes the GIL back before the translator sets
          // the Python error.
          py::gil_scoped_release free;
          out = Play(o);
        }
        return py::make_tuple(out.summaryJson, out.eventLines);
      },
      py::arg("level"), py::arg("mode"), py::arg("seconds"), py::arg("seed"), py::arg("bot_skill"), py::arg("scenes"),
      py::arg("events"), "One match: (the summary as JSON text, the event lines)");

  // Text that does not parse throws BadOption, which reaches Python as ValueError.
  m.def("parse_seeds", &ParseStudySeeds, py::arg("text"), "\"A..B\" or \"A\" as a list of seeds");

  py::class_<StudyPlan>(m, "StudyPlan")
      .def(py::init([](std::vector<std::string> levels, std::vector<std::string> modes, std::vector<double> skills,
                       std::vector<std::uint32_t> seeds, double seconds, std::vector<std::string> variants,
                       std::optional<std::string> scenes, unsigned jobs) {
             // settingsFile and verbose are not offered to Python and keep their defaults: the
             // built-in settings and no log lines.
             StudyOptions o;
             o.jobs = jobs;
             o.levels = std::move(levels);
             o.modes = std::move(modes);
             o.skills = std::move(skills);
             o.seeds = std::move(seeds);
             o.seconds = seconds;
             o.variants = std::move(variants);
             o.sceneDir = std::move(scenes);
             // StudyPlan cannot be copied, so the factory hands pybind11 a unique_ptr to own.
             // Options out of range throw here, before there is a Python object.
             return std::make_unique<StudyPlan>(std::move(o));
           }),
           py::arg("levels"), py::arg("modes"), py::arg("skills"), py::arg("seeds"), py::arg("seconds"),
           py::arg("variants"), py::arg("scenes"), py::arg("jobs") = 0)
      .def_property_readonly("size", &StudyPlan::size)
      .def_property_readonly("seeds_per_cell", &StudyPlan::seedsPerCell)
      .def(
          "run",
          [](const StudyPlan& plan, std::size_t begin, std::size_t end, unsigned jobs) {
            // The range is half-open: runs of (0, 4) and (4, 8) cover matches 0 to 7 once each. A
            // jobs of 0 falls back to the constructor's jobs, where 0 in turn means the cores.
            StudyPart part;
            {
              py::gil_scoped_release free;
              part = plan.Run(begin, end, jobs);
            }
            // Same order as the tuples join_parts takes, so a run's result can be passed on as it
            // is.
            return py::make_tuple(part.matchLines, part.lifeLines, part.minutesCsv);
          },
          py::arg("begin"), py::arg("end"), py::arg("jobs"),
          "Matches [begin, end) on jobs threads (0: the cores): (match lines, life lines, minutes CSV)");

  m.def(
      "join_parts",
      [](const std::vector<std::tuple<std::string, std::string, std::string>>& given) {
        std::vector<StudyPart> parts;
        // The braces fill StudyPart by position, so this order has to follow the order of its
        // fields. The strings are copied into parts, which the join then reads without the GIL.
        for (const auto& [matches, lives, minutes] : given) parts.push_back({matches, lives, minutes});
        StudyTables t;
        {
          py::gil_scoped_release free;
          t = JoinStudyParts(parts);
        }
        return py::make_tuple(t.matchesCsv, t.livesCsv, t.minutesCsv, t.summaryJson, t.summaryText);
      },
      py::arg("parts"), "The parts, in plan order, as one study: (matches, lives, minutes CSV, summary JSON, text)");

  m.attr("DEATH_PENALTY") = kDeathPenalty;
  // Derived from the message, so the flag and the reason given for it cannot disagree.
  m.attr("CAN_RENDER") = *kNoRender == '\0';
  m.attr("RENDER_UNAVAILABLE") = kNoRender;
  // The number of rows in each observation's zombies array.
  m.attr("MAX_ZOMBIES") = Observation::kMaxZombies;

  py::class_<BotEnv>(m, "MatchEnvCore")
      .def(py::init([](const std::string& level, const std::string& mode, double seconds, int framesPerStep,
                       std::optional<std::string> scenes) {
             MatchEnvOptions o;
             o.level = level;
             o.mode = mode;
             o.seconds = seconds;
             o.framesPerStep = framesPerStep;
             o.sceneDir = std::move(scenes);
             return std::make_unique<BotEnv>(std::move(o));
           }),
           py::arg("level"), py::arg("mode"), py::arg("seconds"), py::arg("frames_per_step"), py::arg("scenes"))
      .def("reset",
           [](BotEnv& bot, std::uint32_t seed) {
             Observation o;
             {
               py::gil_scoped_release free;
               o = bot.env.Reset(seed);
             }
             return ObservationDict(o);
           })
      .def("step",
           [](BotEnv& bot, int type, float x0, float y0, float x1, float y1) {
             // Checked before the cast, which would accept any int: 0 and 4 pass, -1 and 5 raise
             // ValueError and the match does not advance.
             if (type < 0 || type > 4) throw py::value_error("the action type must be 0 to 4, not " + std::to_string(type));
             Action a{static_cast<Action::Type>(type), x0, y0, x1, y1};
             StepResult r;
             {
               py::gil_scoped_release free;
               r = bot.env.Step(a);
             }
             py::dict info;
             info["score"] = r.score;
             info["kills"] = r.kills;
             info["kills_plain"] = r.killsPlain;
             info["kills_jumping"] = r.killsJumping;
             info["kills_boss"] = r.killsBoss;
             info["deaths"] = r.deaths;
             // The same time as in the observation, repeated so that info can be read by itself.
             info["time"] = r.observation.time;
             return py::make_tuple(ObservationDict(r.observation), r.reward, r.terminated, r.truncated, info);
           })
      .def("follow_frames",
           [](BotEnv& bot) {
#ifdef GLOAMREST_PYTHON_RENDER
             // Only the side effect matters here: the call creates the picture if there is none
             // yet, and a second call changes nothing.
             py::gil_scoped_release free;
             bot.Picture();
#else
             (void)bot;
             // error_already_set picks up the Python error set just before it, so the order
             // matters, and both need the GIL, which this branch never releases.
             PyErr_SetString(PyExc_NotImplementedError, kNoRender);
             throw py::error_already_set();
#endif
           },
           "Follows every frame from now on, for the pictures render() paints")
      .def("render",
           [](BotEnv& bot) -> py::array_t<std::uint8_t> {
#ifdef GLOAMREST_PYTHON_RENDER
             // Points at an image the picture owns, so it is read before anything renders again.
             const gloamrest::offscreen::RgbImage* image = nullptr;
             {
               py::gil_scoped_release free;
               image = &bot.Picture().Render();
             }
             py::array_t<std::uint8_t> out({static_cast<py::ssize_t>(image->height),
                                            static_cast<py::ssize_t>(image->width), py::ssize_t{3}});
             // The copy gives Python its own pixels, which a later render does not overwrite. The
             // array has height x width x 3 bytes, 24 for an image 4 wide and 2 high, and pixels
             // must not hold more.
             std::copy(image->pixels.begin(), image->pixels.end(), out.mutable_data());
             return out;
#else
             (void)bot;
             PyErr_SetString(PyExc_NotImplementedError, kNoRender);
             throw py::error_already_set();
#endif
           },
           "The screen now as the window shows it: uint8 (height, width, 3), rows from the top")
      .def_property_readonly("screen_width", [](const BotEnv& bot) { return bot.env.screenWidth(); })
      .def_property_readonly("screen_height", [](const BotEnv& bot) { return bot.env.screenHeight(); });
}
