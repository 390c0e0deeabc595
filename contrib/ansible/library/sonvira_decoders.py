#!/usr/bin/python3
# Copyright (c) 2026 The Sonvira developers
# SPDX-License-Identifier: MIT
"""Ansible module: the RealMedia decoder folder of a Wine prefix, kept by Sonvira."""

import json

from ansible.module_utils.basic import AnsibleModule

DOCUMENTATION = r"""
---
module: sonvira_decoders
short_description: Keep the RealMedia decoder folder of a Wine prefix complete or empty
description:
  - Runs C(sonvira status --json) on the prefix and, when the folder isn't in the state
    asked for, C(sonvira repair) or C(sonvira restore).
  - Reports C(changed) only when it repaired or restored (in check mode: when it would).
options:
  prefix:
    description:
      - The Wine prefix (the folder that holds drive_c). Sonvira's default when left out
        (C($WINEPREFIX), else C(~/.wine) of the user the task runs as).
    type: path
  steam_app:
    description: The prefix Steam made for this game (its app id), in any library folder.
    type: str
  state:
    description:
      - C(present) the twelve decoders are there and intact (a repair otherwise);
        C(absent) none of them is there (a restore empties the folder otherwise).
    type: str
    choices: [present, absent]
    default: present
  executable:
    description: The sonvira program.
    type: path
    default: sonvira
"""

EXAMPLES = r"""
- name: RealMedia decoders for the player's prefix
  sonvira_decoders:
    prefix: ~/Games/player
    state: present
"""

RETURN = r"""
status:
  description: What C(sonvira status --json) says after the task (the folder, C(found),
    C(complete), each file's state, C(last_repair)); also set as the fact sonvira_decoders.
  returned: always
  type: dict
run:
  description: What C(sonvira repair --json) or C(restore --json) said, when one ran.
  returned: when changed and not in check mode
  type: dict
"""

EXIT_DONE, EXIT_FAILED, EXIT_USAGE, EXIT_INCOMPLETE, EXIT_NOT_FOUND = 0, 1, 2, 3, 4


def sonvira(module, command):
    """Runs one command with --json: (exit code, its JSON object or None, standard error)."""
    args = [module.params["executable"], command, "--json"]
    if module.params["prefix"]:
        args += ["--prefix", module.params["prefix"]]
    if module.params["steam_app"]:
        args += ["--steam-app", module.params["steam_app"]]
    code, out, err = module.run_command(args)
    try:
        reply = json.loads(out) if out.strip() else None
    except ValueError:
        reply = None
    return code, reply, err.strip()


def failure(reply, err, code):
    if isinstance(reply, dict) and reply.get("error"):
        return reply["error"]
    if isinstance(reply, dict) and reply.get("message"):
        return reply["message"]
    return err or "sonvira ended with exit code %d" % code


def status(module):
    code, reply, err = sonvira(module, "status")
    if code not in (EXIT_DONE, EXIT_INCOMPLETE, EXIT_NOT_FOUND) or not isinstance(reply, dict):
        module.fail_json(msg=failure(reply, err, code), rc=code)
    return reply


def in_state(status_reply, state):
    if state == "present":
        return bool(status_reply.get("complete"))
    files = status_reply.get("files") or {}
    return not status_reply.get("found") or all(v == "missing" for v in files.values())


def main():
    module = AnsibleModule(
        argument_spec=dict(
            prefix=dict(type="path"),
            steam_app=dict(type="str"),
            state=dict(type="str", choices=["present", "absent"], default="present"),
            executable=dict(type="path", default="sonvira"),
        ),
        mutually_exclusive=[["prefix", "steam_app"]],
        supports_check_mode=True,
    )
    state = module.params["state"]
    before = status(module)
    if in_state(before, state):
        module.exit_json(changed=False, status=before, ansible_facts={"sonvira_decoders": before})
    if module.check_mode:
        module.exit_json(changed=True, status=before, ansible_facts={"sonvira_decoders": before})

    command = "repair" if state == "present" else "restore"
    code, run, err = sonvira(module, command)
    after = status(module)
    if code != EXIT_DONE:
        module.fail_json(msg="%s failed: %s" % (command, failure(run, err, code)), rc=code,
                         changed=True, run=run, status=after)
    module.exit_json(changed=True, run=run, status=after,
                     ansible_facts={"sonvira_decoders": after})


if __name__ == "__main__":
    main()
