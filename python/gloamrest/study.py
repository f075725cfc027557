"""python3 -m gloamrest.study: a study from a shell, on this machine's
threads or on a Dask cluster (--scheduler tcp://HOST:PORT), with the command
line's study options; the summary on stdout, the tables with --csv,
--lives-csv and --minutes-csv."""

import argparse
import os
import sys


def _list(text):
    return [part for part in text.split(",") if part]


def _write(file, text):
    # Beside the target, then renamed over it: a failure leaves the old file whole.
    part = f"{file}.part-{os.getpid()}"
    try:
        with open(part, "w", newline="", encoding="utf-8") as out:
            out.write(text)
        os.replace(part, file)
    except OSError as e:
        try:
            os.unlink(part)
        except OSError:
            pass
        raise OSError(f"cannot write '{file}' ({e.strerror or e}); check the path") from None


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m gloamrest.study", description=__doc__.split("\n\n")[0])
    parser.add_argument("--levels", type=_list, default=["forest"], help="forest, winter, sea; comma-separated")
    parser.add_argument("--modes", type=_list, default=["classic"], help="classic, bosses; comma-separated")
    parser.add_argument("--skills", type=_list, default=["0.7"], help="bot skills 0..1; comma-separated")
    parser.add_argument("--seeds", default="1", help="A..B or one seed")
    parser.add_argument("--seconds", type=float, default=60.0, help="game time of each match")
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=SCENEDIR",
                        help="also run the grid on the scene data in SCENEDIR; repeatable")
    parser.add_argument("--scenes", help="scene folder of the base variant (default: the built-in scenes)")
    parser.add_argument("--jobs", type=int, help="threads on this machine (default: the cores)")
    parser.add_argument("--scheduler", metavar="tcp://HOST:PORT", help="run the matches on this Dask cluster")
    parser.add_argument("--csv", help="write one row per match to FILE.csv")
    parser.add_argument("--lives-csv", help="write one row per life to FILE.csv")
    parser.add_argument("--minutes-csv", help="write per cell and minute of match to FILE.csv")
    parser.add_argument("--json", action="store_true", help="print the summary as one JSON object")
    args = parser.parse_args(argv)

    from . import _study

    client = None
    try:
        skills = [float(s) for s in args.skills]
    except ValueError:
        parser.error(f"--skills must be numbers, not {','.join(args.skills)}")
    try:
        if args.scheduler:
            if args.jobs is not None:
                parser.error("--jobs is for a study on this machine; a cluster's workers run as many tasks as "
                             "they have threads")
            from dask.distributed import Client
            client = Client(args.scheduler, timeout=30)
        frame = _study.study(levels=args.levels, modes=args.modes, skills=skills, seeds=args.seeds,
                             seconds=args.seconds, variants=args.variant, jobs=args.jobs, client=client,
                             scenes=args.scenes)
        for table, file in (("matches", args.csv), ("lives", args.lives_csv), ("minutes", args.minutes_csv)):
            if file:
                _write(file, frame.csv(table))
    except (ValueError, RuntimeError, OSError) as e:
        print(f"gloamrest.study: {e}", file=sys.stderr)
        return 2 if isinstance(e, (ValueError, OSError)) else 1
    finally:
        if client is not None:
            client.close()
    if args.json:
        sys.stdout.write(frame.summary_json_text() + "\n")
    else:
        sys.stdout.write(frame.summary_text())
    return 0


if __name__ == "__main__":
    sys.exit(main())
