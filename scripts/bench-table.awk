# The Markdown table of make bench from the driver's result lines (scripts/bench.sh).
#   awk -v psize=BYTES -v fsize=BYTES -v idle=SECONDS -f bench-table.awk results.txt
# Pair 0 is the warm-up and is left out, and so is any run that failed. Start-up varies widely
# from one start to the next under Wine, so it is given as its lower quartile and median of each
# program, the ratio being that of the two figures; the other rows are medians, the ratio being the
# median of the per-pair program/floor ratios.

function sorted(list, a,    n, i, j, t) {
  n = split(list, a, " ")
  for (i = 2; i <= n; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  return n
}
# The p-quantile, interpolated between the two nearest values (the median at p = 0.5).
function quantile(list, p,    a, n, h, lo) {
  n = sorted(list, a)
  if (n == 0) return ""
  h = (n - 1) * p + 1
  lo = int(h)
  return lo >= n ? a[n] + 0 : a[lo] + (h - lo) * (a[lo + 1] - a[lo])
}
function median(list) { return quantile(list, 0.5) }

{
  delete f
  for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
  if (f["pair"] == 0 || ("error" in f)) next
  for (k in f) if (k != "who" && k != "pair" && k != "exit") val[f["who"], k, f["pair"]] = f[k]
  pairsSeen[f["pair"]] = 1
  if (f["kind"] == "full") fullSeen[f["pair"]] = 1
}

# The values of one measure of one program over the pairs, space-separated.
function values(who, key,    p, list) {
  list = ""
  for (p in pairsSeen) if (((who, key, p) in val)) list = list " " val[who, key, p]
  return list
}

# A row of medians; the ratio is the median of the per-pair ratios.
function row(key, label, goal, kind,    p, ratios, mp, mf, mr) {
  ratios = ""
  for (p in pairsSeen)
    if ((("program", key, p) in val) && (("floor", key, p) in val) && val["floor", key, p] + 0 > 0)
      ratios = ratios " " val["program", key, p] / val["floor", key, p]
  mp = median(values("program", key)); mf = median(values("floor", key)); mr = median(ratios)
  if (mp == "") return
  printLine(label, mp, mf, mr, kind, goal)
}

# A row of one quantile of each program; the ratio is that of the two quantiles. The floor's
# figure is of floorKey when given (a measure only the program has, against one of the floor's).
function quantileRow(key, p, label, goal, kind, floorKey,    qp, qf) {
  qp = quantile(values("program", key), p); qf = quantile(values("floor", floorKey == "" ? key : floorKey), p)
  if (qp == "") return
  printLine(label, qp, qf, (qf + 0 > 0 ? qp / qf : ""), kind, goal)
}

function printLine(label, prog, flo, ratio, kind, goal,    verdict) {
  verdict = ""
  if (kind == "ratio" && ratio != "") verdict = (ratio <= goal ? "met" : "missed")
  if (kind == "max") verdict = (prog <= goal ? "met" : "missed")
  if (kind == "floor") verdict = (prog <= flo + goal ? "met" : "missed")
  printf "| %s | %s | %s | %s | %s |\n", label, fmt(prog), fmt(flo), (ratio == "" ? "-" : sprintf("%.3f", ratio)), goalText(kind, goal, verdict)
}
function fmt(x) { return (x >= 100 || x == int(x)) ? sprintf("%.0f", x) : sprintf("%.1f", x) }
function goalText(kind, goal, verdict) {
  if (kind == "ratio") return sprintf("<= %.2f x floor: %s", goal, verdict)
  if (kind == "max") return sprintf("<= %s: %s", goal, verdict)
  if (kind == "floor") return sprintf("no more than the floor: %s", verdict)
  return ""
}
function sortedText(who, key,    a, n, i, text) {
  n = sorted(values(who, key), a)
  text = ""
  for (i = 1; i <= n; i++) text = text (i > 1 ? " " : "") sprintf("%.0f", a[i])
  return text
}

END {
  n = 0; for (p in pairsSeen) n++
  nf = 0; for (p in fullSeen) nf++
  printf "Program against the floor under Wine, run alternately: %d pairs for start-up and memory, %d of them also for idle and response. Start-up: lower quartile and median of each program, ratio = program/floor of that figure. Other rows: medians, ratio = median of the per-pair program/floor ratios.\n\n", n, nf
  print "| Measure | Program | Floor | Ratio | Goal |"
  print "|---|---|---|---|---|"
  quantileRow("startup_ms", 0.25, "Start-up to window visible, lower quartile (ms)", 1.15, "ratio")
  quantileRow("startup_ms", 0.5, "Start-up to window visible, median (ms)", 1.15, "ratio")
  quantileRow("first_window_ms", 0.5, "  of which: to the first window created, median (ms)", 0, "")
  quantileRow("second_start_ms", 0.5, "Second start to the running copy in front, median (ms); floor: its start-up", 1.0, "ratio", "startup_ms")
  exitMedian = median(values("program", "second_exit_ms"))
  if (exitMedian != "")
    printf "|   and to the second start's exit, median (ms) | %s | - | - | <= 1000: %s |\n", fmt(exitMedian), (exitMedian <= 1000 ? "met" : "missed")
  row("private_kib", "Private bytes at +1 s (KiB)", 1.10, "ratio")
  row("peak_ws_kib", "Peak working set at +1 s (KiB)", 0, "")
  row("linux_private_kib", "Resident private, Linux view (KiB)", 0, "")
  printf "| Stripped exe (KiB) | %.1f | %.1f | %.3f | <= 128: %s |\n", psize / 1024, fsize / 1024, psize / fsize, (psize <= 131072 ? "met" : "missed")
  if (idle > 0) {
    row("idle_sched_ms_per_min", "Idle CPU, scheduler (ms/min)", 5, "max")
    row("idle_wakeups", sprintf("Wake-ups in %ds idle", idle), 0, "floor")
    row("idle_switches", sprintf("Context switches in %ds idle", idle), 0, "")
  }
  row("response_ms", "Response: click to log line (ms)", 1.2, "ratio")
  printf "\nStart-up of every pair, sorted (ms): program %s; floor %s.\n", sortedText("program", "startup_ms"), sortedText("floor", "startup_ms")
  if (exitMedian != "")
    printf "Second start to the running copy in front, sorted (ms): %s; to its exit: %s.\n", sortedText("program", "second_start_ms"), sortedText("program", "second_exit_ms")
}
