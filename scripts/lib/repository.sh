# The project's repository on GitHub, owner/name, written once in packaging/repository:
# the readme's and the package manifests' addresses and the signature's project page take
# it from there. Sourced by the release scripts.
pelmora_repository() {
  tr -d ' \r\n' <"$(dirname "${BASH_SOURCE[0]}")/../../packaging/repository"
}
