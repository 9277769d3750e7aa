# The Markdown table of the hot paths from Google Benchmark's CSV output with repetitions
# (scripts/bench.sh): per benchmark the median CPU time of the repetitions and their range.
#   awk -F, -f bench-hot-table.awk hot_paths.csv

function unquote(s) { gsub(/"/, "", s); return s }
function sorted(list, a,    n, i, j, t) {
  n = split(list, a, " ")
  for (i = 2; i <= n; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  return n
}
function fmt(x) { return x >= 100 ? sprintf("%.0f", x) : sprintf("%.1f", x) }

# The context lines come before the header; aggregate rows carry a suffix and a zero error column.
$1 == "name" { for (i = 1; i <= NF; i++) col[unquote($i)] = i; next }
!("name" in col) { next }
{
  name = unquote($col["name"])
  if (name ~ /_(mean|median|stddev|cv)$/ || $col["error_occurred"] == "true") next
  if (!(name in times)) order[++count] = name
  times[name] = times[name] " " $col["cpu_time"]
  unit[name] = $col["time_unit"]
}
END {
  print "| Hot path (native Release build) | CPU time, median | Range |"
  print "|---|---|---|"
  for (k = 1; k <= count; k++) {
    name = order[k]
    n = sorted(times[name], a)
    med = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    printf "| `%s` | %s %s | %s-%s %s over %d repetitions |\n", name, fmt(med), unit[name], fmt(a[1]), fmt(a[n]), unit[name], n
  }
}
