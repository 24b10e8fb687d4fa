#!/usr/bin/env python3
"""Writes the generated seed files of corpus/<target>/; the real export is linked in beside them.

Run from anywhere: python3 tests/fuzz/make_seeds.py. The files are small on purpose: the fuzzer
grows its own corpus from them, and its inputs are never longer than the longest seed.
"""
import json
import os
import random
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
REAL_EXPORT = "20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv"


def write(target, name, content):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    data = content.encode() if isinstance(content, str) else bytes(content)
    (folder / name).write_bytes(data)


def link_real_export(target):
    link = CORPUS / target / "real-export.csv"
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(os.path.join("..", "..", "..", "data", REAL_EXPORT))


def link_pymovie_seed(target):
    """The reader's three-aperture seed, so that the header scan and the checks meet PyMovie
    files too."""
    link = CORPUS / target / "pymovie-three-apertures.csv"
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(os.path.join("..", "pymovie_reader", "three-apertures.csv"))


def tangra_time(ms):
    h, ms = divmod(ms, 3600000)
    m, ms = divmod(ms, 60000)
    s, ms = divmod(ms, 1000)
    return f"[{h:02d}:{m:02d}:{s:02d}.{ms:03d}]"


def header(objects, decimal_comma=False):
    """The header of a Tangra 3.7 export of `objects` objects, column-header line last."""
    lines = [
        "Tangra v3.7.0.5",
        f"Measurments of {objects} objects",
        "D:\\obs\\run.adv",
        "Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording",
        "",
        "",
        "Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, "
        "Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, "
        "Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)",
        ("1,00" if decimal_comma else "1.00")
        + ",no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,cam,,7,99,,ADV,"
        + ("8,0" if decimal_comma else "8.0"),
        "",
        "Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed",
    ]
    starting_y = ["253.0", "276.7", "142.9", "244.6"]
    for n in range(objects):
        tolerance = "4.78" if n == 0 else ""
        kind = "OccultedStar" if n == 0 else "GuidingStar"
        fields = ["3.09", tolerance, "2.33", "yes", "141.7", starting_y[n], "no"]
        if decimal_comma:
            fields = [f.replace(".", ",") for f in fields]
        lines.append(f"{n + 1},{kind}," + ",".join(fields))
    lines += ["", ""]
    columns = "".join(f",Signal ({n}), Background ({n})" for n in range(1, objects + 1))
    lines.append("FrameNo,Time (UT)" + columns)
    return "\n".join(lines) + "\n"


def rows(count, objects, start_ms, frame_ms, signal):
    text = []
    for row in range(count):
        stamp = start_ms + row * frame_ms
        fields = [str(row + 7), tangra_time(stamp)]
        for obj in range(objects):
            background = 1000 + (row * 7 + obj * 13) % 5
            fields += [str(background + signal(row, stamp, obj)), str(background)]
        text.append(",".join(fields))
    return "\n".join(text) + "\n"


def steady(row, stamp, obj):
    return 3000 + (row * 37 + obj * 11) % 101


def led(delays):
    """LEDs lit for 100 ms from every whole second; a frame stamped T is exposed over
    [T - 20 - delay, T + 20 - delay] ms of true time and gains 50 per lit millisecond."""

    def signal(row, stamp, obj):
        start = stamp - 20 - delays[obj]
        lit = 0
        for second in range((start // 1000) * 1000, start + 40 + 1000, 1000):
            lit += max(0, min(start + 40, second + 100) - max(start, second))
        return 50 * lit + (row * 3 + obj) % 7

    return signal


def main():
    random.seed(1)
    eight_pm = 20 * 3600000

    # Parsers: DecimalParse's first byte picks the thousands separator.
    for name, (separator, text) in {
        "plain": (0, "3.14159"),
        "signed-exponent": (0, " -1.5e-3\t"),
        "sixteen-digits": (0, "1234567890.123456"),
        "grouped-blank": (3, "12 345.6"),
        "comma-refused": (1, "0,8"),
        "words": (0, "-Inf"),
        "tiny": (0, "4.9e-324"),
    }.items():
        write("decimal_parse", name, bytes([separator]) + text.encode())
    for name, text in {
        "plain": "40",
        "lowest": "-2147483648",
        "dollar-hex": "$7FFFFFFF",
        "zero-x": " +0x1f",
        "octal": "&17",
        "binary": "%101",
        "wraps": "4294967336",
    }.items():
        write("integer_parse", name, text)
    for name, text in {
        "bracketed": "[08:48:48.666]",
        "last-of-day": "[23:59:59.999]",
        "hour-24": "[24:00:00.000]",
        "tenths": "[12:34:56.7]",
        "unreadable": "??:??:??.???",
    }.items():
        write("time_to_seconds", name, text)

    # The threshold search: thresholds, a rank span, then one value per byte (see its target).
    def search_input(thresholds, span, values):
        return bytes([len(thresholds)] + thresholds + span + values)

    pulses = [100 if i % 25 < 4 else 20 + random.randrange(4) for i in range(300)]
    write("threshold_search", "pulses", search_input([60, 30, 8], [0, 200, 40], pulses))
    write("threshold_search", "odd_values", search_input([0, 2], [0, 1, 255], list(range(8)) * 4))
    # Over 8,192 values, so the ranks are bracketed from a sample; every 64th row bright.
    many = [63 if i % 64 == 0 else 20 + i % 7 for i in range(9000)]
    write("threshold_search", "sampled", search_input([40], [7, 0, 60], many))

    # Whole files.
    one = header(1)
    clean = one + rows(40, 1, eight_pm, 40, steady)
    write("header_scan", "one-object.csv", clean)
    write("header_scan", "decimal-comma.csv", header(3, decimal_comma=True) + rows(3, 3, 0, 40, steady))
    write("header_scan", "header-only.csv", header(4))

    write("occulted_signal", "clean.csv", clean)
    anomalies = one + "6,[19:59:59.960],NaN,1000\n" + rows(30, 1, eight_pm, 40, steady) + "99,[20:00:02.000],,\n"
    write("occulted_signal", "anomalies.csv", anomalies)
    write("occulted_signal", "decimal-comma.csv", header(1, decimal_comma=True) + rows(20, 1, 0, 40, steady))

    stamps = rows(60, 2, eight_pm, 40, steady).splitlines()
    stamps[10] = stamps[10].replace(tangra_time(eight_pm + 400), tangra_time(eight_pm + 480))
    stamps[20] = stamps[20].replace(tangra_time(eight_pm + 800), "??:??:??.???")
    stamps[30] = stamps[30].replace(tangra_time(eight_pm + 1200), tangra_time(eight_pm + 1209))
    write("timestamps", "jitter-and-drops.csv", header(2) + "\n".join(stamps) + "\n")
    write("timestamps", "past-midnight.csv", header(1) + rows(30, 1, 86400000 - 600, 40, steady))

    # Just over 80 s of 40 ms frames: the shortest recording the check accepts.
    write("acquisition_delay", "three-leds.csv", header(3) + rows(2010, 3, eight_pm + 7, 40, led([4, 17, 31])))
    write("acquisition_delay", "too-short.csv", header(1) + rows(50, 1, eight_pm, 40, led([8])))

    for target in ("header_scan", "occulted_signal", "timestamps", "acquisition_delay"):
        link_real_export(target)
        link_pymovie_seed(target)
    # A PyMovie file whose column line the reader refuses: the scan says why, never crashes.
    write("header_scan", "pymovie-bad-column-line.csv",
          "# PyMovie Version 3.7.2\nFrameNum,timeInfoX,signal-a\n1,[00:00:01.0000],5\n")

    chart_requests()


def chart_requests():
    """Requests for nocturo-chart as nocturo-cli writes them: long series packed into a text of
    numbers or into First/Step/Count, not-a-number and the infinities as texts."""

    def request(check, title, figure):
        return json.dumps({"Check": check, "Title": title, "Figure": figure}, separators=(",", ":"))

    def packed(first, step, count):
        return {"First": first, "Step": step, "Count": count}

    write("chart_request", "occulted-signal.json", request("occulted-signal", "rec.csv", {
        "Frames": packed(7, 1, 6), "Values": "2401.5 NaN -Inf 1e-320 -0 0.30000000000000004",
        "MagDrop": 0.8, "Mean": 2400.25, "Threshold2Sigma": "Inf", "Threshold3Sigma": 1e308,
        "Occulted": "NaN"}))
    write("chart_request", "timestamps.json", request("timestamps", "gps \"1\".csv", {
        "ExposureMs": 40, "Frames": "2 3 5 6", "DeltaMs": "40.000000000000004 39 80 -Inf",
        "Labels": "-JD-", "UnreadableFrames": packed("NaN", 0, 2)}))
    lit = {"Led": 1, "Frames": packed(0, 1, 8), "Signal": "20 21 150 160 22 20 155 21",
           "Threshold": 100, "PulseFirstFrames": "2 6", "PulseLastFrames": "3 6",
           "PulseKept": "01", "PulseTimes": "0.24", "PulseDelaysMs": "8.5", "Error": ""}
    failed = dict(lit, Led=3, Threshold="NaN", PulseFirstFrames="", PulseLastFrames="",
                  PulseKept="", PulseTimes="", PulseDelaysMs="",
                  Error="ERROR: Threshold value too low.")
    write("chart_request", "acquisition-delay.json", request("acquisition-delay", "leds.csv", {
        "Leds": [lit, dict(lit, Led=2, Frames=packed(1e16, 0.3, 3), Signal="1 2 3"), failed],
        "LineY": "12.5 300", "MeanDelayMs": "8.5 9.25", "Slope": "-Inf", "Intercept": -0.0}))
    write("chart_request", "detectability.json", request("detectability", "rec.csv", {
        "FileName": "rec.csv", "FrameTimeMs": 40, "BaselineMean": 2388.6, "EventDepth": 736.1,
        "FalseAlarm": 0.003, "PredictedSeconds": 0.12, "MinDetectableSeconds": 0.08,
        "P90Seconds": "NaN", "Seconds": packed(0.04, 0.04, 3), "Frames": packed(1, 1, 3),
        "Windows": packed(1, 1, 3), "Thresholds": "1372.7 971.2 793", "Probability": "0.02 0.14 0.38",
        "ProbabilityLow": "0.01 0.13 0.37", "ProbabilityHigh": "0.03 0.15 0.39",
        "HistogramEdges": "100 200 300 400", "HistogramCounts": "5 70 2",
        "Example": {"Seconds": 0.08, "Values": "2400 2390 1700 1650 2380 2410", "EventStart": 2,
                    "EventFrames": 2, "Window": 2, "DetectedStart": 2, "Statistic": 712.5,
                    "Detected": True}}))
    write("chart_request", "count-beyond-limit.json", request("occulted-signal", "", {
        "Frames": packed(1, 1, 134217728), "Values": packed(0, "Inf", 134217728), "MagDrop": 1,
        "Mean": 1, "Threshold2Sigma": 1, "Threshold3Sigma": 1, "Occulted": 1}))


if __name__ == "__main__":
    main()
