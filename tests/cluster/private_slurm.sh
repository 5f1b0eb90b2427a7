# A private single-node Slurm for a test, sourced by the test script:
#   private_slurm_start STATE CPUS   munged, slurmctld and slurmd -N localhost,
#                                    every file in STATE, on the loopback only
#   private_slurm_stop               each daemon stopped by its pid, newest first
# SLURM_CONF points every client at the private slurm.conf. The daemons run as
# root; a machine that can not run them makes private_slurm_can_run say why.

private_slurm_state=
private_slurm_pids=()
private_slurm_ports=()

# Why this machine can not run the private Slurm, or nothing when it can.
private_slurm_can_run() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "the daemons must run as root (this is uid $(id -u))"
    return 1
  fi
  local tool
  for tool in munged mungekey slurmctld slurmd sbatch squeue sinfo; do
    if ! command -v "$tool" > /dev/null && [ ! -x "/usr/sbin/$tool" ]; then
      echo "$tool is not installed (scripts/setup.sh --cluster)"
      return 1
    fi
  done
  return 0
}

# A TCP port on the loopback that nothing listens on, from the ephemeral range
# of no other test (each run takes fresh ones, so that runs on one machine
# never meet).
private_slurm_free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Waits up to $2 tenths of a second for command "$1" to succeed.
private_slurm_wait_for() {
  local tries=$2
  while ! eval "$1" > /dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

private_slurm_start() {
  local state=$1 cpus=$2
  private_slurm_state=$state
  mkdir -p "$state/state" "$state/spool"
  chmod 700 "$state"
  local sbin=/usr/sbin
  local ctld_port slurmd_port
  ctld_port=$(private_slurm_free_port) || { echo "no free port for slurmctld" >&2; return 1; }
  slurmd_port=$(private_slurm_free_port) || { echo "no free port for slurmd" >&2; return 1; }
  [ "$ctld_port" != "$slurmd_port" ] || slurmd_port=$((ctld_port + 1))
  private_slurm_ports=("$ctld_port" "$slurmd_port")

  # munged with a key and a socket of its own.
  "$sbin/mungekey" --create --keyfile="$state/munge.key" 2> /dev/null ||
    { dd if=/dev/urandom of="$state/munge.key" bs=1024 count=1 status=none && chmod 400 "$state/munge.key"; }
  "$sbin/munged" --force --socket="$state/munge.socket" --key-file="$state/munge.key" \
    --pid-file="$state/munged.pid" --log-file="$state/munged.log" --seed-file="$state/munged.seed" ||
    { echo "munged did not start: $(tail -3 "$state/munged.log" 2>/dev/null)" >&2; return 1; }
  private_slurm_wait_for "[ -s '$state/munged.pid' ]" 50 || { echo "munged wrote no pid" >&2; return 1; }
  private_slurm_pids+=("$(cat "$state/munged.pid")")

  cat > "$state/slurm.conf" << EOF
ClusterName=velktest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$state/munge.socket
CryptoType=crypto/munge
MpiDefault=none
ProctrackType=proctrack/linuxproc
TaskPlugin=task/affinity
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
ReturnToService=2
StateSaveLocation=$state/state
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MaxArraySize=10001
MinJobAge=300
PlugStackConfig=$state/plugstack.conf
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=velktest Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
  : > "$state/plugstack.conf"
  export SLURM_CONF="$state/slurm.conf"

  "$sbin/slurmctld" || { echo "slurmctld did not start: $(tail -5 "$state/slurmctld.log" 2>/dev/null)" >&2; return 1; }
  private_slurm_wait_for "[ -s '$state/slurmctld.pid' ]" 100 || { echo "slurmctld wrote no pid" >&2; return 1; }
  private_slurm_pids+=("$(cat "$state/slurmctld.pid")")
  "$sbin/slurmd" -N localhost || { echo "slurmd did not start: $(tail -5 "$state/slurmd.log" 2>/dev/null)" >&2; return 1; }
  private_slurm_wait_for "[ -s '$state/slurmd.pid' ]" 100 || { echo "slurmd wrote no pid" >&2; return 1; }
  private_slurm_pids+=("$(cat "$state/slurmd.pid")")
  private_slurm_wait_for "sinfo -h -N -o %T | grep -qx idle" 300 ||
    { echo "the node did not become idle: $(sinfo -h -N -o '%T %E' 2>&1); $(tail -5 "$state/slurmd.log")" >&2; return 1; }
}

# Says which of the daemons' ports listen beyond the loopback, if any.
private_slurm_open_beyond_loopback() {
  local port
  command -v ss > /dev/null || return 0
  for port in "${private_slurm_ports[@]}"; do
    ss -ltnH "sport = :$port" | awk '{ print $4 }' | grep -v '^127\.0\.0\.1:' || true
  done
}

# Stops the daemons by their pids, slurmd first, and waits for each to end.
private_slurm_stop() {
  local k pid
  for ((k = ${#private_slurm_pids[@]} - 1; k >= 0; k--)); do
    pid=${private_slurm_pids[k]}
    kill "$pid" 2> /dev/null || continue
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2> /dev/null || true
  done
  private_slurm_pids=()
}

# Waits until none of the jobs given (ids, comma-separated) is queued or running.
private_slurm_wait_jobs() {
  local ids=$1 limit=${2:-600}
  local tries=$((limit * 10))
  while [ -n "$(squeue -h -j "$ids" 2> /dev/null)" ]; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ]; then
      echo "the jobs $ids did not end in ${limit}s: $(squeue -j "$ids" 2>&1)" >&2
      return 1
    fi
    sleep 0.1
  done
}
